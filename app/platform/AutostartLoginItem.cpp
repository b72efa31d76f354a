#include "app/platform/AutostartLoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

// Exec= quoting of desktop entries: reserved characters need double quotes, inside which ", `,
// $ and \ are escaped with a backslash.
QString AutostartLoginItem::execValue(QString path)
{
    // A lone % would start a field code.
    path.replace(QLatin1String("%"), QLatin1String("%%"));
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = false;
    for (QChar c : path)
        needsQuotes = needsQuotes || reserved.contains(c);
    if (!needsQuotes)
        return path;
    QString quoted;
    for (QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // In a desktop file's value a backslash is itself escaped once more.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString AutostartLoginItem::entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/com.tamsel.meravox.desktop");
}

Result<void, LoginItemError> AutostartLoginItem::registerItem()
{
    const QString path = entryPath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return LoginItemError {LoginItemError::Kind::folderUnavailable, folder, {}};
    // The path of the running executable, so a build tree or a relocated install starts itself.
    const QString executable = QCoreApplication::applicationFilePath();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return LoginItemError {LoginItemError::Kind::writeFailed, path, file.errorString()};
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Meravox\n"
                                         "Comment=Dictation for Amharic and English\n"
                                         "Exec=%1\n"
                                         "Icon=com.tamsel.meravox\n"
                                         "Terminal=false\n"
                                         "NoDisplay=true\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execValue(executable));
    file.write(entry.toUtf8());
    if (!file.commit())
        return LoginItemError {LoginItemError::Kind::writeFailed, path, file.errorString()};
    return {};
}

Result<void, LoginItemError> AutostartLoginItem::unregisterItem()
{
    const QString path = entryPath();
    const QFileInfo info(path);
    // A dangling link is an entry too: exists() follows it and says no.
    if (!info.exists() && !info.isSymLink())
        return {};
    QFile file(path);
    if (!file.remove())
        return LoginItemError {LoginItemError::Kind::removeFailed, path, file.errorString()};
    return {};
}

LoginItem::Status AutostartLoginItem::status() const
{
    const QString path = entryPath();
    if (!QFileInfo::exists(path))
        return Status::notRegistered;
    // Desktops switch an entry off in place rather than deleting it.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Status::notRegistered;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if ((key == QLatin1String("Hidden") && value == QLatin1String("true"))
            || (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false")))
            return Status::notRegistered;
    }
    return Status::enabled;
}
