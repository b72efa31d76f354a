/*
 * Sends a Notify call on the given D-Bus connection without waiting for the reply. A failed reply
 * is only logged; the caller is not told.
 */
#include "app/platform/DesktopNotification.h"

#include "kit/log/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace DesktopNotification {

void show(const QString& summary, const QString& body, QDBusConnection bus)
{
    // Without a connection there is nothing to call, so only a log line is left.
    if (!bus.isConnected()) {
        qCInfo(lcMeravox) << "no session bus for a desktop notification";
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("Notify"));
    // app name, replaces id, icon, summary, body, actions, hints, timeout (-1: the server's default)
    call << QStringLiteral("Meravox") << 0U << QStringLiteral("com.tamsel.meravox") << summary << body << QStringList()
         << QVariantMap {{QStringLiteral("desktop-entry"), QStringLiteral("com.tamsel.meravox")}} << -1;
    // The watcher has no parent; the finished handler frees it with deleteLater().
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher* finished) {
        // The service's error text goes to the log, and the watcher is freed either way.
        if (finished->isError())
            qCInfo(lcMeravox).noquote() << "desktop notification not shown:" << finished->error().message();
        finished->deleteLater();
    });
}

} // namespace DesktopNotification
