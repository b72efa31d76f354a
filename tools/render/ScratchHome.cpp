#include "ScratchHome.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <utility>

ScratchHome::ScratchHome(Settings settings)
{
    if (!m_folder.isValid())
        return;
    // Where the user's settings are, found before the variables below move it.
    const QDir userSettings(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/meravox"));
    const std::pair<const char*, QString> folders[] = {
        {"XDG_CONFIG_HOME", QStringLiteral("config")},
        {"XDG_DATA_HOME", QStringLiteral("data")},
        {"XDG_STATE_HOME", QStringLiteral("state")},
        {"XDG_CACHE_HOME", QStringLiteral("cache")},
    };
    for (const auto& [variable, name] : folders) {
        const QString path = m_folder.filePath(name);
        if (!QDir().mkpath(path))
            return;
        qputenv(variable, QFile::encodeName(path));
    }
    // Nor the user's keyring: the secret service is asked over a bus nobody listens on.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_folder.filePath(QStringLiteral("no-bus"))));
    if (settings == Settings::usersCopy) {
        const QDir copy(m_folder.filePath(QStringLiteral("config/meravox")));
        if (!QDir().mkpath(copy.path()))
            return;
        for (const QString& name : {QStringLiteral("meravox.conf"), QStringLiteral("local.conf")}) {
            if (!userSettings.exists(name))
                continue;
            // The copy is the run's to change, even where the user's file is read-only.
            if (!QFile::copy(userSettings.filePath(name), copy.filePath(name))
                || !QFile::setPermissions(copy.filePath(name), QFile::ReadOwner | QFile::WriteOwner))
                return;
        }
    }
    m_valid = true;
}
