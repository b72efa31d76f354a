// The desktop notification goes to a stand-in notification server on a private session bus, which
// checks the call's D-Bus signature as the real servers do, and answers with the "Download" action.
#include "app/updates/UpdateNotification.h"
#include "kit/store/InterfaceLanguage.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QProcess>
#include <QTest>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

// Exports its public slots on the bus under the notifications interface and records each Notify
// call, so the test can inspect the arguments the application sent.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Received {
        QString appName, icon, summary, body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Received> received;

public slots:
    // The unnamed uint and int are the id to replace and the expiry timeout, as the notification
    // specification defines them; the test does not check them.
    uint Notify(const QString& appName, uint, const QString& icon, const QString& summary, const QString& body,
        const QStringList& actions, const QVariantMap& hints, int)
    {
        received.append({appName, icon, summary, body, actions, hints});
        // The first notification gets id 41 (size 1 + 40), which the later ActionInvoked for 41
        // must match and 999 must not.
        return uint(received.size() + 40);
    }
};

// Installed as the https URL handler, so opening the release page is recorded instead of starting
// a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

TEST(UpdateNotification, ShowsOnTheSessionBusAndItsDownloadOpensThePage)
{
    InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    // With --print-address, the daemon writes its bus address as the first line of its output.
    ASSERT_TRUE(daemon.waitForReadyRead(10000)) << daemon.errorString().toStdString();
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    // Read once per process by Qt: this is the only test here that uses the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    {
        // A separate named connection plays the server, so the application's own session-bus
        // connection stays the client.
        QDBusConnection serverBus = QDBusConnection::connectToBus(address, QStringLiteral("fake-notifications"));
        ASSERT_TRUE(serverBus.isConnected());
        FakeNotificationServer server;
        ASSERT_TRUE(serverBus.registerObject(
            QStringLiteral("/org/freedesktop/Notifications"), &server, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serverBus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        UrlCatcher catcher;
        // QDesktopServices invokes the slot named open with the URL to open.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");

        const QUrl page(QStringLiteral("https://example.org/releases/2.0.0"));
        UpdateNotification::show(QStringLiteral("Meravox 2.0.0 is available"), QStringLiteral("Notes"), page);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.received.isEmpty(); }, 10000));
        const auto& n = server.received.first();
        EXPECT_EQ(n.appName, QStringLiteral("Meravox"));
        EXPECT_EQ(n.icon, QStringLiteral("com.tamsel.meravox"));
        EXPECT_EQ(n.summary, QStringLiteral("Meravox 2.0.0 is available"));
        EXPECT_EQ(n.body, QStringLiteral("Notes"));
        EXPECT_TRUE(n.actions.contains(QStringLiteral("download")));
        // Actions are a flat list of key and label pairs, so the label follows its key.
        EXPECT_EQ(n.actions.value(n.actions.indexOf(QStringLiteral("download")) + 1), QStringLiteral("Download"));
        EXPECT_EQ(n.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("com.tamsel.meravox"));

        // Wait until the reply with the notification's id arrived, then choose "Download".
        QTest::qWait(200);
        // Sends ActionInvoked from the server's connection, as a notification server does when the
        // user picks an action.
        auto invoke = [&](uint id) {
            QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
            signal << id << QStringLiteral("download");
            ASSERT_TRUE(serverBus.send(signal));
        };
        invoke(999); // someone else's notification: nothing opens
        invoke(41);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !catcher.opened.isEmpty(); }, 10000));
        // The short extra wait lets a second, unexpected open arrive before the list is compared.
        QTest::qWait(100);
        EXPECT_EQ(catcher.opened, QList<QUrl> {page});
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    // The connection is dropped only after the block has destroyed the server object registered on
    // it.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
    daemon.kill();
    daemon.waitForFinished();
}

} // namespace

#include "UpdateNotificationTest.moc"
