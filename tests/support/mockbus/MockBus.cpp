/*
 * Provides a private D-Bus session bus for tests and launches python3-dbusmock services on it.
 * start() writes a bus configuration to a temporary file, runs dbus-daemon on it and connects
 * under a name unique to this object. spawn() launches mock processes on that bus and waits for
 * their names, and calls() reads back what a mock recorded. The object owns every process started
 * here and stops them in the destructor, mocks before the daemon.
 */
#include "MockBus.h"

#include "ExternalTool.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QUuid>

namespace {

// Debian's python3-dbusmock belongs to the system's Python, whatever else is first on PATH.
QString python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

} // namespace

// A UUID in the connection name keeps the connections of two MockBus objects in one process apart.
MockBus::MockBus()
    : m_connectionName(QStringLiteral("mockbus-") + QUuid::createUuid().toString(QUuid::Id128))
{
}

MockBus::~MockBus()
{
    // The named connection is dropped before the daemon it points at goes away.
    QDBusConnection::disconnectFromBus(m_connectionName);
    // Each mock gets SIGTERM, then a kill after 3 seconds, then up to 3 more seconds to exit.
    for (auto& mock : m_mocks) {
        mock->terminate();
        if (!mock->waitForFinished(3000))
            mock->kill();
        mock->waitForFinished(3000);
    }
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished(3000);
    }
}

QString MockBus::missing()
{
    if (const QString reason = missingTools({QStringLiteral("dbus-daemon"), QStringLiteral("python3")});
        !reason.isEmpty())
        return reason;
    // Runs the import in the same interpreter that spawn() uses, so a module present only in
    // another Python does not count.
    if (runTool(python(), {QStringLiteral("-c"), QStringLiteral("import dbusmock")}).exitCode != 0)
        return QStringLiteral("python3-dbusmock is not installed (scripts/install-deps installs it)");
    return {};
}

bool MockBus::start()
{
    // No service directories: a name no mock owns stays absent instead of starting the real
    // service installed on this machine (an xdg-desktop-portal would pick a backend of its own).
    m_config.setFileTemplate(QDir::tempPath() + QStringLiteral("/mockbus-XXXXXX.conf"));
    // QTemporaryFile is removed with the object, so the configuration lasts as long as the bus.
    if (!m_config.open()) {
        ADD_FAILURE() << "cannot write the bus configuration";
        return false;
    }
    m_config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    // Flushed but left open, so dbus-daemon reads the full text from the named file.
    m_config.flush();
    m_daemon.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--config-file=") + m_config.fileName(), QStringLiteral("--nofork"),
            QStringLiteral("--print-address")});
    // The first output line is the bus address, printed once the daemon listens.
    if (!m_daemon.waitForReadyRead(10000)) {
        ADD_FAILURE() << "dbus-daemon did not start: " << m_daemon.errorString().toStdString();
        return false;
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    // Opens the named connection here, so an unreachable bus fails start() rather than a later
    // call.
    if (!connection().isConnected()) {
        ADD_FAILURE() << "cannot connect to the private bus " << m_address.toStdString();
        return false;
    }
    return true;
}

QDBusConnection MockBus::connection() const
{
    // Qt returns the existing connection when the name is already connected, so every call after
    // start() reuses one connection.
    return QDBusConnection::connectToBus(m_address, m_connectionName);
}

bool MockBus::spawn(const QStringList& arguments, const QString& busName)
{
    // Each mock inherits this process's environment with the session bus replaced by the private
    // one, so dbusmock registers there.
    auto mock = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    mock->setProcessEnvironment(environment);
    mock->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mock->start(python(), QStringList {QStringLiteral("-m"), QStringLiteral("dbusmock")} + arguments);
    QProcess* raw = mock.get();
    // Stored before the wait, so the destructor stops the process even when spawn() fails.
    m_mocks.push_back(std::move(mock));
    const QDBusConnection bus = connection();
    // Polls for up to 20 seconds; if the mock exits early, for example on bad arguments, the wait
    // ends at once.
    const bool owned = QTest::qWaitFor(
        [&] { return raw->state() == QProcess::NotRunning || bus.interface()->isServiceRegistered(busName).value(); },
        20000);
    // Fails both on a timeout and on an exited process, even if its name was seen.
    if (!owned || raw->state() == QProcess::NotRunning) {
        ADD_FAILURE() << "dbusmock did not take " << busName.toStdString();
        return false;
    }
    return true;
}

std::vector<MockBus::Call> MockBus::calls(const QString& busName, const QString& path) const
{
    QDBusMessage request = QDBusMessage::createMethodCall(
        busName, path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls"));
    const QDBusMessage reply = connection().call(request);
    std::vector<Call> out;
    // An error reply, for example when no object exists at path, or a reply without arguments
    // gives an empty list.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    // a(tsav): timestamp, method, arguments
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Call call;
        // The timestamp is read only to move past it, then dropped.
        quint64 stamp = 0;
        list.beginStructure();
        list >> stamp >> call.method;
        list.beginArray();
        while (!list.atEnd()) {
            // Each argument arrives wrapped in a variant and is unwrapped into call.arguments in
            // order.
            QDBusVariant value;
            list >> value;
            call.arguments << value.variant();
        }
        list.endArray();
        list.endStructure();
        out.push_back(std::move(call));
    }
    list.endArray();
    return out;
}
