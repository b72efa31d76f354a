/*
 * Runs a real headless mutter with XWayland on a private bus, and gives its seat a keyboard
 * through mutter's remote-desktop D-Bus service. It then starts the clipboard probe in that
 * session and reads the clipboard back with `wl-paste` as a Wayland client. HeadlessMutter owns
 * the compositor process. start() waits until the X display, the Wayland socket and XWayland's
 * auth file all exist, and its getters then supply the environment for both clients. The probe
 * keeps the clipboard until its standard input closes, so the test reads the clipboard before
 * closing it.
 */
#include "ExternalTool.h"
#include "MockBus.h"
#include "TestHome.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// This socket name is passed to mutter as --wayland-display and to the clients as WAYLAND_DISPLAY.
const QString socketName = QStringLiteral("wayland-mvx");
const QString remoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

// Headless mutter (GNOME's compositor) with XWayland, on a private bus and runtime folder. Ends
// with the object, by process id.
class HeadlessMutter {
public:
    // Sends SIGTERM first so mutter can stop its children. If that takes over 5 s it kills the
    // process, then waits briefly to reap it.
    ~HeadlessMutter()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    static QString missing()
    {
        // Returns the tools' missing reason, or empty when all four are found.
        if (QString reason = missingTools({QStringLiteral("mutter"), QStringLiteral("Xwayland"),
                QStringLiteral("wl-paste"), QStringLiteral("dbus-daemon")});
            !reason.isEmpty())
            return reason;
        return {};
    }

    bool start(const QString& busAddress)
    {
        m_runtime = TestHome::path() + QStringLiteral("/runtime");
        QDir().mkpath(m_runtime);
        // The runtime folder is limited to its owner, as XDG_RUNTIME_DIR is expected to be.
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Drops the display variables of the session running the tests, so mutter and XWayland use
        // only this private folder and bus.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        m_process.setProcessEnvironment(environment);
        // Merged channels put mutter's log in one stream, which is where the display line is
        // searched for.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("mutter"),
            {QStringLiteral("--headless"), QStringLiteral("--wayland"),
                QStringLiteral("--wayland-display=") + socketName, QStringLiteral("--virtual-monitor"),
                QStringLiteral("1280x800")});
        if (!m_process.waitForStarted(5000))
            return false;
        // It names its X display once XWayland is ready.
        static const QRegularExpression display(QStringLiteral("Using public X11 display (:\\d+)"));
        QString log;
        // Output can arrive in pieces, so it is gathered across polls. Readiness needs the display
        // number, the Wayland socket and the auth file together, waiting up to 30 s.
        const bool ready = QTest::qWaitFor(
            [&] {
                log += QString::fromUtf8(m_process.readAll());
                const auto match = display.match(log);
                if (match.hasMatch())
                    m_display = match.captured(1);
                return !m_display.isEmpty() && QFile::exists(m_runtime + QLatin1Char('/') + socketName)
                    && !xauthority().isEmpty();
            },
            30000);
        if (!ready)
            ADD_FAILURE() << "mutter did not come up:\n" << log.toStdString();
        return ready;
    }

    QString runtime() const { return m_runtime; }
    QString display() const { return m_display; }
    QString xauthority() const
    {
        // Takes the first auth file matching mutter's naming, or returns empty while none exists
        // yet.
        const QStringList files
            = QDir(m_runtime).entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden);
        return files.isEmpty() ? QString() : m_runtime + QLatin1Char('/') + files.front();
    }

private:
    QProcess m_process;
    QString m_runtime;
    QString m_display;
};

} // namespace

// On GNOME (no data-control protocol) a transcript reaches Wayland applications through XWayland's
// clipboard, which mutter hands to them although Meravox has no window, let alone the focus.
TEST(Mutter, TheClipboardSetThroughXWaylandReachesWaylandClientsUnfocused)
{
    REQUIRE_TEST_TOOLS(HeadlessMutter::missing());
    REQUIRE_TEST_TOOLS(MockBus::missing());
    MockBus bus;
    ASSERT_TRUE(bus.start());
    HeadlessMutter mutter;
    ASSERT_TRUE(mutter.start(bus.address()));

    // A headless seat has no keyboard, and Wayland clients read the clipboard only with one (every
    // real session has it): a virtual keyboard from mutter's own remote-desktop service gives it one.
    // mutter claims its bus names after XWayland is up.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bus.connection().interface()->isServiceRegistered(remoteDesktop).value(); }, 15000));
    // Creates a remote-desktop session on mutter's service, then starts it through the session
    // object at the returned path.
    QDBusInterface service(
        remoteDesktop, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), remoteDesktop, bus.connection());
    const QDBusReply<QDBusObjectPath> session = service.call(QStringLiteral("CreateSession"));
    ASSERT_TRUE(session.isValid()) << session.error().message().toStdString();
    QDBusInterface keyboard(
        remoteDesktop, session.value().path(), remoteDesktop + QStringLiteral(".Session"), bus.connection());
    ASSERT_TRUE(keyboard.call(QStringLiteral("Start")).errorMessage().isEmpty());
    // Pressing and then releasing one keysym through the session gives the headless seat a
    // keyboard device.
    for (const bool pressed : {true, false}) {
        const QDBusMessage shift = keyboard.call(QStringLiteral("NotifyKeyboardKeysym"), 0xffe1u, pressed);
        ASSERT_EQ(shift.type(), QDBusMessage::ReplyMessage) << shift.errorMessage().toStdString();
    }

    // The environment for both the probe and `wl-paste`: mutter's socket, X display and auth file,
    // plus the private bus. QT_QPA_PLATFORM is removed so the probe's platform choice is its own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), mutter.runtime());
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socketName);
    environment.insert(QStringLiteral("DISPLAY"), mutter.display());
    environment.insert(QStringLiteral("XAUTHORITY"), mutter.xauthority());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());

    // Text that mixes another script with ASCII checks that the transcript survives as UTF-8 end
    // to end.
    const QString transcript = QStringLiteral("ሰላም ለዓለም, hello");
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(TestHome::binaryPath(QStringLiteral("tests/mvx-test-clipboard-probe")), {transcript});
    QString printed;
    // Waits until "set" is printed or the probe exits. The next assertion tells the two apart and
    // shows what was printed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            printed += QString::fromUtf8(probe.readAll());
            return printed.contains(QLatin1String("\nset\n")) || probe.state() == QProcess::NotRunning;
        },
        20000))
        << printed.toStdString();
    ASSERT_TRUE(printed.contains(QLatin1String("\nset\n"))) << printed.toStdString();
    // Meravox took the Wayland family with its windows on XWayland, and GNOME's keybinding as the
    // shortcut (no portal runs on this bus).
    EXPECT_TRUE(printed.contains(QLatin1String("platform wayland"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QLatin1String("windows: X11 client through XWayland"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QLatin1String("shortcut: GNOME custom keybinding"))) << printed.toStdString();

    ToolOptions paste;
    paste.environment = environment;
    paste.timeoutMs = 15000;
    // The probe's text must be offered as UTF-8 plain text to Wayland clients.
    const QString types = mustRun(QStringLiteral("wl-paste"), {QStringLiteral("--list-types")}, paste);
    EXPECT_TRUE(types.contains(QLatin1String("text/plain;charset=utf-8"))) << types.toStdString();
    // runTool rather than mustRun, so a failing exit code is reported with its output.
    // --no-newline makes the byte comparison exact.
    const ToolRun read = runTool(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")}, paste);
    EXPECT_EQ(read.exitCode, 0) << read.output().toStdString();
    EXPECT_EQ(QString::fromUtf8(read.out), transcript);

    // Closing its standard input is what ends the probe.
    probe.closeWriteChannel();
    EXPECT_TRUE(probe.waitForFinished(10000));
}
