/*
 * Sends desktop notifications to the session bus's notification service and opens a release page
 * when the user picks its action. `show` sends Notify without waiting. When the reply brings back
 * the notification id, the page is stored under that id in a single listener. The listener's slots
 * open the page on the "download" or "default" action. They forget the id once the server reports
 * that notification closed.
 */
#include "app/updates/UpdateNotification.h"

#include "kit/log/Log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QHash>
#include <QObject>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

// Remembers which notification opens which page, and answers the server's action signal.
class ActionListener : public QObject {
    Q_OBJECT
public:
    // Created on first use and parented to the application object, so it lives until the
    // application ends. The two signal connections are made once, here.
    static ActionListener& instance()
    {
        static ActionListener* listener = [] {
            auto* l = new ActionListener(QCoreApplication::instance());
            QDBusConnection::sessionBus().connect(
                service, path, service, QStringLiteral("ActionInvoked"), l, SLOT(actionInvoked(uint, QString)));
            QDBusConnection::sessionBus().connect(
                service, path, service, QStringLiteral("NotificationClosed"), l, SLOT(closed(uint, uint)));
            return l;
        }();
        return *listener;
    }

    // Notification id to page. An entry is added only after the Notify reply arrives, so an action
    // signal that comes before it finds no page and opens nothing.
    QHash<uint, QUrl> pages;

public slots:
    void actionInvoked(uint id, const QString& action)
    {
        const QUrl page = pages.value(id);
        // "default" is the activation of the notification itself and "download" is the button;
        // both open the same page.
        if (!page.isEmpty() && (action == QLatin1String("download") || action == QLatin1String("default")))
            QDesktopServices::openUrl(page);
    }
    // Whatever the close reason, the entry is dropped, so the hash holds only notifications still
    // open.
    void closed(uint id, uint) { pages.remove(id); }

private:
    using QObject::QObject;
};

} // namespace

namespace UpdateNotification {

void show(const QString& title, const QString& body, const QUrl& page)
{
    ActionListener& listener = ActionListener::instance();
    QStringList actions;
    // Actions go as identifier/label pairs, and the default action has an empty label. Without a
    // page, no actions are sent.
    if (!page.isEmpty())
        actions << QStringLiteral("default") << QString() << QStringLiteral("download")
                << QCoreApplication::translate("UpdateService", "Download");
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    // Notify arguments in order: application name, replaces id 0 (a new notification), icon,
    // summary, body, actions, hints, and expiry -1 (the server's default).
    message << QStringLiteral("Meravox") << uint(0) << QStringLiteral("com.tamsel.meravox") << title << body << actions
            << QVariantMap {{QStringLiteral("desktop-entry"), QStringLiteral("com.tamsel.meravox")}} << int(-1);
    // The watcher is parented to the listener and deleted after its reply arrives, so `show`
    // returns at once.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), &listener);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, &listener, [&listener, page](QDBusPendingCallWatcher* w) {
            // `page` was captured by value, because `show` has long returned when the reply
            // arrives.
            const QDBusPendingReply<uint> reply = *w;
            if (reply.isError())
                qCInfo(lcMeravox).noquote() << "no desktop notification:" << reply.error().message();
            else if (!page.isEmpty())
                listener.pages.insert(reply.value(), page);
            w->deleteLater();
        });
}

} // namespace UpdateNotification

#include "UpdateNotification.moc"
