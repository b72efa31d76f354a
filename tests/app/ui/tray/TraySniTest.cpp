// The tray icon as a StatusNotifierItem panel sees it: a private session bus, a watcher standing
// in for the panel's, and the icon's properties read over D-Bus.
#include "ExternalTool.h"
#include "TraySession.h"

#include "TestHome.h"
#include "platform/X11TestDisplay.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t busDaemon = 0;

void stopBus()
{
    if (busDaemon > 0) {
        kill(busDaemon, SIGTERM);
        waitpid(busDaemon, nullptr, 0);
    }
}

// A session bus of this test's own, dying with it; its address goes to DBUS_SESSION_BUS_ADDRESS
// before Qt reads it.
bool startBus()
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t parent = getpid();
    busDaemon = fork();
    if (busDaemon == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        close(fds[0]);
        const std::string printAddress = "--print-address=" + std::to_string(fds[1]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nosyslog", printAddress.c_str(), nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string address;
    char buffer[256];
    ssize_t n = 0;
    while (address.find('\n') == std::string::npos && (n = read(fds[0], buffer, sizeof(buffer))) > 0)
        address.append(buffer, size_t(n));
    close(fds[0]);
    if (address.find('\n') == std::string::npos)
        return false;
    std::atexit(stopBus);
    setenv("DBUS_SESSION_BUS_ADDRESS", address.substr(0, address.find('\n')).c_str(), 1);
    return true;
}

} // namespace

// Qt must connect to the private server and bus, so both start before the application object.
static const bool displayStarted = X11TestDisplay::start();
static const bool busStarted = displayStarted && startBus();

namespace {

// The panel's side: the watcher that StatusNotifierItems register with.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredStatusNotifierItems)

public:
    bool isStatusNotifierHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredStatusNotifierItems() const
    {
        const std::lock_guard lock(mutex);
        return items;
    }

    mutable std::mutex mutex;
    QStringList items;

public slots:
    void RegisterStatusNotifierItem(const QString& service)
    {
        const std::lock_guard lock(mutex);
        items.append(service);
    }
    void RegisterStatusNotifierHost(const QString&) { }

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();
};

// The icons as the package installs them, in an icon theme folder of the test's own.
void installIcons()
{
    const QString icons = TestHome::path() + QStringLiteral("/icons");
    const QString apps = icons + QStringLiteral("/hicolor/symbolic/apps");
    ASSERT_TRUE(QDir().mkpath(apps));
    QFile index(icons + QStringLiteral("/hicolor/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=symbolic/apps\n\n"
                "[symbolic/apps]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    index.close();
    for (const char* state : {"", "-recording", "-transcribing"}) {
        const QString name = QStringLiteral("com.tamsel.meravox%1-symbolic.svg").arg(QLatin1String(state));
        ASSERT_TRUE(
            QFile::copy(TestHome::sourcePath(QStringLiteral("resources/desktop/icons/") + name), apps + u'/' + name))
            << name.toStdString();
    }
    QIcon::setThemeSearchPaths({icons});
    QIcon::setThemeName(QStringLiteral("hicolor"));
}

} // namespace

// A panel colours a -symbolic icon like its own text; a drawn picture stays as it was drawn,
// black on a dark panel when the desktop's theme is light.
TEST(TraySni, PanelsGetTheThemedSymbolicIconOfEveryState)
{
    REQUIRE_TEST_TOOLS(X11TestDisplay::missingTools());
    REQUIRE_TEST_TOOLS(missingTools({QStringLiteral("dbus-daemon")}));
    ASSERT_TRUE(displayStarted) << X11TestDisplay::unavailableReason().toStdString();
    ASSERT_TRUE(busStarted);
    installIcons();

    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    // On a connection and a thread of its own: Qt asks the watcher with blocking calls.
    QThread panel;
    panel.start();
    FakeWatcher watcher;
    watcher.moveToThread(&panel);
    QDBusConnection panelBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-panel"));
    ASSERT_TRUE(panelBus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(panelBus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    const auto stopPanel = qScopeGuard([&] {
        panelBus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        panel.quit();
        panel.wait();
    });

    TraySession session;
    AppState& state = *session.state;
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.registeredStatusNotifierItems().isEmpty(); }, 10000))
        << "the icon never registered";
    // Read as the panel reads it, from another connection; without blocking, since the item
    // answers from this thread.
    const QString item = watcher.registeredStatusNotifierItems().first();
    const auto iconName = [&] {
        QDBusMessage get = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("IconName");
        const QDBusPendingCall call = panelBus.asyncCall(get);
        EXPECT_TRUE(QTest::qWaitFor([&] { return call.isFinished(); }, 10000));
        return call.reply().arguments().value(0).value<QDBusVariant>().variant().toString();
    };

    EXPECT_EQ(iconName(), QStringLiteral("com.tamsel.meravox-symbolic"));
    state.start(true);
    ASSERT_TRUE(state.isRecording());
    EXPECT_EQ(iconName(), QStringLiteral("com.tamsel.meravox-recording-symbolic"));
    static_cast<SessionPublisher&>(state).setFileJobActive(true);
    state.discard();
    EXPECT_EQ(iconName(), QStringLiteral("com.tamsel.meravox-transcribing-symbolic"));
    static_cast<SessionPublisher&>(state).setFileJobActive(false);
    EXPECT_EQ(iconName(), QStringLiteral("com.tamsel.meravox-symbolic"));
}

#include "TraySniTest.moc"
