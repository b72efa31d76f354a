/*
 * Runs a throwaway Secret Service for tests: its own dbus-daemon, a gnome-keyring-daemon on that
 * bus, and a dbus-monitor that logs Secret Service method calls to a file in the test home.
 * start() must run first. It brings up the bus, then the monitor, then one or two keyring daemons
 * depending on the requested collection state, and finally makes the private bus this process's
 * session bus. calls() and waitForCall() read the monitor log, using marker calls to know the log
 * is current. The destructor stops the three processes, the bus last.
 */
#include "PrivateKeyring.h"

#include "ExternalTool.h"
#include "TestHome.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const QString secrets = QStringLiteral("org.freedesktop.secrets");

// Eavesdropping allowed for the monitor; no <servicedir>: only the daemon started here answers.
const char busConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=%1</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Polls for up to 20 seconds until the Secret Service name is registered (owned true) or gone
// (owned false) on the bus at address.
bool nameOwned(const QString& address, bool owned)
{
    const QString connection = QStringLiteral("private-keyring-probe");
    bool result = false;
    {
        // Scoped so this handle is gone before disconnectFromBus drops the named connection, which
        // lets each probe start from a new connection.
        QDBusConnection bus = QDBusConnection::connectToBus(address, connection);
        result = QTest::qWaitFor([&] { return bus.interface()->isServiceRegistered(secrets).value() == owned; }, 20000);
    }
    QDBusConnection::disconnectFromBus(connection);
    return result;
}

} // namespace

PrivateKeyring::~PrivateKeyring()
{
    // The monitor and the daemon stop before the bus they are connected to.
    stop(m_monitor);
    stop(m_daemon);
    stop(m_bus);
}

void PrivateKeyring::stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Sends SIGTERM first, kills only after 3 seconds without an exit, then allows up to 3 more
    // seconds.
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished(3000);
}

QString PrivateKeyring::missing()
{
    return missingTools(
        {QStringLiteral("dbus-daemon"), QStringLiteral("dbus-monitor"), QStringLiteral("gnome-keyring-daemon")});
}

bool PrivateKeyring::start(Collection collection, const QByteArray& storedSession)
{
    const QString home = TestHome::path();
    QFile config(home + QStringLiteral("/keyring-bus.conf"));
    if (!config.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write the bus configuration";
        return false;
    }
    // The template's %1 becomes the runtime folder under the test home, where the bus creates its
    // socket.
    config.write(QString::fromLatin1(busConfig).arg(home + QStringLiteral("/runtime")).toUtf8());
    config.close();
    m_bus.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
            QStringLiteral("--print-address")});
    // --print-address makes the address the daemon's first output line, so the first readable
    // output means the bus is up.
    if (!m_bus.waitForReadyRead(10000)) {
        ADD_FAILURE() << "dbus-daemon did not start: " << m_bus.errorString().toStdString();
        return false;
    }
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();

    m_monitorLog = home + QStringLiteral("/secret-service-calls.log");
    m_monitor.setStandardOutputFile(m_monitorLog);
    m_monitor.setStandardErrorFile(QProcess::nullDevice());
    // Only method calls on the four Secret Service interfaces are recorded, so signals and replies
    // stay out of the log that calls() parses.
    m_monitor.start(QStringLiteral("dbus-monitor"),
        {QStringLiteral("--address"), m_address,
            QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Service'"),
            QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Collection'"),
            QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Item'"),
            QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Prompt'")});
    if (!m_monitor.waitForStarted(10000)) {
        ADD_FAILURE() << "dbus-monitor did not start";
        return false;
    }

    if (collection != Collection::none) {
        // The first start with a password creates the login keyring, and leaves it unlocked.
        if (!startDaemon(QStringLiteral("test-keyring-password")))
            return false;
        // The session is stored while the first daemon holds the keyring unlocked, so writing it
        // needs no prompt.
        if (!storedSession.isEmpty() && !store(storedSession))
            return false;
        // An unlocked collection keeps the first daemon running as it is.
        if (collection == Collection::locked) {
            // The unlocking daemon is stopped, and its name must vanish before the restart, so the
            // ownership check in startDaemon() sees the new daemon rather than the old one; with
            // no password, the keyring files open locked.
            stop(m_daemon);
            if (!nameOwned(m_address, false)) {
                ADD_FAILURE() << "the first keyring daemon did not go away";
                return false;
            }
            if (!startDaemon({}))
                return false;
        }
    } else if (!startDaemon({})) {
        // With Collection::none no password is given, so no login keyring is created.
        return false;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8().constData(), 1);
    // Not a desktop whose keyring QtKeychain would look for elsewhere (KWallet).
    for (const char* name : {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "DESKTOP_SESSION", "KDE_SESSION_VERSION"})
        ::unsetenv(name);
    // Returns once the monitor records.
    calls();
    // HasFailure covers the whole current test, so a failure from calls() or from any earlier step
    // makes this false.
    return !::testing::Test::HasFailure();
}

bool PrivateKeyring::startDaemon(const QString& password)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_daemon.setProcessEnvironment(environment);
    // The daemon's stderr goes to the test output, and its stdout is discarded.
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.setStandardOutputFile(QProcess::nullDevice());
    QStringList arguments {QStringLiteral("--foreground"), QStringLiteral("--components=secrets")};
    // --unlock makes the daemon read the password from standard input, which is written and closed
    // below.
    if (!password.isEmpty())
        arguments << QStringLiteral("--unlock");
    m_daemon.start(QStringLiteral("gnome-keyring-daemon"), arguments);
    if (!m_daemon.waitForStarted(10000)) {
        ADD_FAILURE() << "gnome-keyring-daemon did not start";
        return false;
    }
    if (!password.isEmpty()) {
        m_daemon.write(password.toUtf8());
        m_daemon.closeWriteChannel();
    }
    // A started process is not enough: the daemon must own the Secret Service name on the private
    // bus before anything uses it.
    if (!nameOwned(m_address, true)) {
        ADD_FAILURE() << "gnome-keyring-daemon did not take " << secrets.toStdString();
        return false;
    }
    return true;
}

bool PrivateKeyring::store(const QByteArray& session)
{
    // QtKeychain's attributes for the account session ("server" is the service, "user" the key).
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    tool.setProcessEnvironment(environment);
    // secret-tool reads the secret from standard input; the trailing arguments are attribute name
    // and value pairs.
    tool.start(QStringLiteral("secret-tool"),
        {QStringLiteral("store"), QStringLiteral("--label=Meravox"), QStringLiteral("server"),
            QStringLiteral("com.tamsel.meravox.auth"), QStringLiteral("user"), QStringLiteral("session"),
            QStringLiteral("type"), QStringLiteral("plaintext")});
    tool.write(session);
    tool.closeWriteChannel();
    // A timeout or any non-zero exit fails the test and reports the tool's stderr.
    if (!tool.waitForFinished(20000) || tool.exitCode() != 0) {
        ADD_FAILURE() << "secret-tool store failed: " << tool.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

bool PrivateKeyring::unlockElsewhere()
{
    // Opens a plain Secret Service session, then passes the password as the secret of
    // gnome-keyring's master-password unlock call on the login collection; the bus address and the
    // password arrive as argv[1] and argv[2].
    const char script[] = R"(import sys, dbus
bus = dbus.bus.BusConnection(sys.argv[1])
service = bus.get_object('org.freedesktop.secrets', '/org/freedesktop/secrets')
_, session = service.OpenSession('plain', dbus.String('', variant_level=1),
    dbus_interface='org.freedesktop.Secret.Service')
dbus.Interface(service, 'org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface').UnlockWithMasterPassword(
    dbus.ObjectPath('/org/freedesktop/secrets/collection/login'),
    (session, dbus.ByteArray(b''), dbus.ByteArray(sys.argv[2].encode()), 'text/plain'))
)";
    // Uses the system python3 by absolute path; runTool's exit code alone decides success.
    const ToolRun run = runTool(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QString::fromLatin1(script), m_address, QStringLiteral("test-keyring-password")});
    if (run.exitCode != 0) {
        ADD_FAILURE() << "the keyring was not unlocked: " << run.output().toStdString();
        return false;
    }
    return true;
}

QStringList PrivateKeyring::calls()
{
    // A call of our own after everything before it: once the monitor shows it, it has shown
    // those. Sent again while the monitor may still be connecting.
    QStringList methods;
    // Up to 20 attempts, each waiting 500 ms for its marker: about 10 seconds plus call time
    // before giving up.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // m_syncs grows with every attempt across all calls, so each marker is new; for example,
        // the third attempt overall sends sync-3, and no older marker in the log can match it.
        const QString marker = QStringLiteral("sync-%1").arg(++m_syncs);
        const QString connection = QStringLiteral("private-keyring-sync");
        {
            QDBusConnection bus = QDBusConnection::connectToBus(m_address, connection);
            QDBusMessage call = QDBusMessage::createMethodCall(secrets, QStringLiteral("/org/freedesktop/secrets"),
                QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
            call << marker;
            // Blocks until the reply arrives; the reply itself is ignored, and only the call's
            // appearance in the log matters.
            bus.call(call);
        }
        // Dropping the named connection lets the next attempt open a new one.
        QDBusConnection::disconnectFromBus(connection);
        static const QRegularExpression member(QStringLiteral("member=(\\w+)"));
        const bool seen = QTest::qWaitFor(
            [&] {
                QFile log(m_monitorLog);
                if (!log.open(QIODevice::ReadOnly))
                    return false;
                const QString text = QString::fromUtf8(log.readAll());
                // The marker shows up quoted, as the string argument on the line after its
                // ReadAlias.
                if (!text.contains(QLatin1Char('"') + marker + QLatin1Char('"')))
                    return false;
                // Rebuilt from the whole log each time, so the list always starts at the first
                // recorded call.
                methods.clear();
                // Each call is a line with its member, then its arguments; the markers are left out.
                const QStringList lines = text.split(QLatin1Char('\n'));
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    const QRegularExpressionMatch match = member.match(lines[i]);
                    if (!match.hasMatch())
                        continue;
                    // A ReadAlias whose next line holds a sync- string is one of these markers and
                    // is skipped; a ReadAlias made by the code under test is kept.
                    if (match.captured(1) == QStringLiteral("ReadAlias")
                        && lines.value(i + 1).contains(QStringLiteral("\"sync-")))
                        continue;
                    methods << match.captured(1);
                }
                return true;
            },
            500);
        if (seen)
            return methods;
    }
    // After every attempt fails the list is empty, since it is filled only once a marker is seen.
    ADD_FAILURE() << "dbus-monitor did not record the Secret Service calls";
    return methods;
}

bool PrivateKeyring::waitForCall(const QString& method, int timeoutMs)
{
    // Each poll runs calls() again, which adds another marker round trip, until the method appears
    // or timeoutMs passes; calls() applies its own 20-attempt limit inside each poll.
    return QTest::qWaitFor([&] { return calls().contains(method); }, timeoutMs);
}
