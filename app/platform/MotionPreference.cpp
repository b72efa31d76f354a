/*
 * Tracks whether the desktop asks for reduced motion from two sources: the Settings portal on the
 * session bus, and the kdeglobals file for KDE while the portal has not answered for it. The
 * constructor reads the file, subscribes to SettingChanged and sends asynchronous Read calls.
 * Every answer, signal or file change ends in apply(), which stores the GNOME and KDE answers and
 * emits only when their OR flips. m_changed drops a first Read reply that arrives after a newer
 * signal, and m_kdeFromPortal lets the portal win over the file from then on.
 */
#include "app/platform/MotionPreference.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString gnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeKey = QStringLiteral("enable-animations");
const QString kdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeKey = QStringLiteral("AnimationDurationFactor");

// The portal's Read wraps the value in a second variant.
QVariant unwrap(QVariant value)
{
    // Peels at most three QDBusVariant layers, so a doubly wrapped Read reply comes out as the
    // bare value.
    for (int depth = 0; depth < 3 && value.canConvert<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    // A value still held as a demarshalled QDBusArgument that carries a variant is read out one
    // level more.
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::VariantType) {
            QDBusVariant inner;
            argument >> inner;
            return inner.variant();
        }
    }
    return value;
}

} // namespace

MotionPreference& MotionPreference::shared()
{
    // Built on the first call and never deleted, so it lives until the process ends.
    static auto* instance = new MotionPreference(
        QDBusConnection::sessionBus(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    return *instance;
}

MotionPreference::MotionPreference(QDBusConnection bus, QString configFolder, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_kdeGlobals(configFolder + QStringLiteral("/kdeglobals"))
{
    // The folder is watched too: editors and KDE replace the file rather than write into it.
    m_watcher.addPath(configFolder);
    // The file is watched only if it exists; readKdeGlobals() adds it once a folder change shows
    // it has appeared.
    if (QFileInfo::exists(m_kdeGlobals))
        m_watcher.addPath(m_kdeGlobals);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &MotionPreference::readKdeGlobals);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &MotionPreference::readKdeGlobals);
    // The file is read first, so KDE has an answer before any portal reply; a portal answer for
    // KDE later takes over.
    readKdeGlobals();
    if (m_bus.isConnected()) {
        // The slot's argument type must be known before the first message, or the connection is refused.
        qRegisterMetaType<QDBusVariant>();
        m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
            SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        readPortal();
    }
}

std::optional<bool> MotionPreference::reduceFromAnimations(const QVariant& enabled)
{
    // Only a real boolean counts: enable-animations false means reduce motion, and any other type
    // gives no answer.
    if (enabled.typeId() != QMetaType::Bool)
        return std::nullopt;
    return !enabled.toBool();
}

std::optional<bool> MotionPreference::reduceFromFactor(const QVariant& factor)
{
    bool ok = false;
    // Going through text accepts both a number and a numeric string; e.g. 0 gives true, 1.0 gives
    // false, and "abc" gives no answer.
    const double value = factor.toString().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value <= 0.0;
}

void MotionPreference::readPortal()
{
    // One Read per key; the two replies arrive separately, in any order.
    for (const auto& [group, key] : {std::pair {gnomeGroup, gnomeKey}, std::pair {kdeGroup, kdeKey}}) {
        QDBusMessage call
            = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
        call << group << key;
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, group = group, key = key](QDBusPendingCallWatcher* finished) {
                // Freed once control returns to the event loop, after this lambda has run.
                finished->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                // No portal, or it does not know the key: the desktop has no such setting.
                if (reply.isError() || m_changed.contains(group + QLatin1Char('/') + key))
                    return;
                applySetting(group, key, reply.value().variant());
            });
    }
}

void MotionPreference::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    // Recorded before applying, so a Read reply for the same key still in flight is dropped as
    // older.
    m_changed.insert(group + QLatin1Char('/') + key);
    applySetting(group, key, value.variant());
}

void MotionPreference::applySetting(const QString& group, const QString& key, const QVariant& value)
{
    const QVariant plain = unwrap(value);
    if (group == gnomeGroup && key == gnomeKey) {
        // Only the GNOME answer changes; the current KDE answer is passed through as it is.
        apply(reduceFromAnimations(plain), m_kdeReduce);
    } else if (group == kdeGroup && key == kdeKey) {
        // From now on readKdeGlobals() leaves KDE's answer alone, even when this portal value does
        // not parse.
        m_kdeFromPortal = true;
        apply(m_gnomeReduce, reduceFromFactor(plain));
    }
}

void MotionPreference::readKdeGlobals()
{
    // Adds the file whenever it exists but is not watched, e.g. after it was created or replaced
    // in the folder.
    if (QFileInfo::exists(m_kdeGlobals) && !m_watcher.files().contains(m_kdeGlobals))
        m_watcher.addPath(m_kdeGlobals);
    if (m_kdeFromPortal)
        return;
    std::optional<bool> kde;
    // A missing file or a missing key leaves KDE with no answer.
    if (QFileInfo::exists(m_kdeGlobals)) {
        const QSettings globals(m_kdeGlobals, QSettings::IniFormat);
        const QVariant factor = globals.value(QStringLiteral("KDE/") + kdeKey);
        if (factor.isValid())
            kde = reduceFromFactor(factor);
    }
    apply(m_gnomeReduce, kde);
}

void MotionPreference::apply(std::optional<bool> gnome, std::optional<bool> kde)
{
    // The emit compares the OR of both answers; e.g. GNOME going from none to false while KDE
    // stays true emits nothing.
    const bool before = reduceMotion();
    m_gnomeReduce = gnome;
    m_kdeReduce = kde;
    if (reduceMotion() != before)
        emit reduceMotionChanged(reduceMotion());
}
