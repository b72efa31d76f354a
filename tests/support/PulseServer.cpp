/*
 * Runs a private pulseaudio daemon inside a temporary folder and drives it with pactl and paplay.
 * start() must come first: it creates the folder layout, launches the daemon with only a
 * native-protocol socket, and polls until pactl answers. Every child, including pactl and paplay,
 * gets environment(), so it finds the socket through PULSE_SERVER and keeps its state under the
 * temporary home. stop() is also run by the destructor and returns at once when nothing runs.
 */
#include "PulseServer.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

PulseServer::~PulseServer()
{
    stop();
}

QProcessEnvironment PulseServer::environment() const
{
    // Starts from the system environment so PATH and the rest still reach children; only home,
    // runtime and config folders and the server address are replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("home/.config")));
    // Must name the same socket path that start passes to the native-protocol module.
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("native")));
    return env;
}

QString PulseServer::start()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    // Both are checked up front because readiness is detected by running pactl.
    if (daemon.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        return QStringLiteral("pulseaudio and pactl are not installed (scripts/install-deps installs them)");
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder for the sound server");
    for (const char* sub : {"home/.config", "runtime"})
        QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
    // Gives the runtime folder owner-only permissions, as a normal XDG runtime folder has.
    QFile::setPermissions(
        m_dir.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    m_daemon.setProcessEnvironment(environment());
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -n skips the default configuration so the only module is the socket loaded with -L; an exit
    // idle time of -1 keeps the daemon alive with no clients; auth-anonymous=1 lets any client
    // connect.
    m_daemon.start(daemon,
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
            QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
            QStringLiteral("--log-level=error"), QStringLiteral("-L"),
            QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=")
                + m_dir.filePath(QStringLiteral("native"))});
    if (!m_daemon.waitForStarted(10000))
        return QStringLiteral("pulseaudio did not start: ") + m_daemon.errorString();

    // The socket appears once the daemon is ready.
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        bool ok = false;
        // A successful "pactl info" is taken as readiness; polling every 100 ms for 15 s gives at
        // most about 150 tries.
        pactl({QStringLiteral("info")}, &ok);
        if (ok) {
            // Set in this process too so clients created in-process, not only children given
            // environment(), reach this server.
            qputenv("PULSE_SERVER", environment().value(QStringLiteral("PULSE_SERVER")).toUtf8());
            return {};
        }
        // An early exit ends the wait instead of polling for the full 15 s.
        if (m_daemon.state() == QProcess::NotRunning)
            return QStringLiteral("pulseaudio exited at once (status %1)").arg(m_daemon.exitCode());
        QThread::msleep(100);
    }
    // Stopped before reporting so a daemon that never answered is not left running.
    stop();
    return QStringLiteral("pulseaudio did not answer within 15 s");
}

void PulseServer::stop()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(m_daemon.processId()), SIGTERM);
    if (!m_daemon.waitForFinished(5000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

QString PulseServer::pactl(const QStringList& args, bool* ok)
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral("pactl"), args);
    // True only when pactl ends within 10 s, normally and with code 0; otherwise the output is
    // empty, so without ok an empty answer and a failure look alike.
    const bool finished
        = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok != nullptr)
        *ok = finished;
    return finished ? QString::fromUtf8(process.readAllStandardOutput()).trimmed() : QString();
}

bool PulseServer::play(const QString& sink, const QString& file)
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral("paplay"), {QStringLiteral("--device=") + sink, file});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString PulseServer::addSpeakersAndMicrophone()
{
    // Order matters: the remap source needs speakers.monitor from the null sink, and the default
    // source needs mic to exist.
    const QList<QStringList> commands {
        {QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=speakers"),
            QStringLiteral("rate=48000"), QStringLiteral("channels=2")},
        {QStringLiteral("load-module"), QStringLiteral("module-remap-source"), QStringLiteral("source_name=mic"),
            QStringLiteral("master=speakers.monitor"), QStringLiteral("channels=1")},
        {QStringLiteral("set-default-source"), QStringLiteral("mic")},
    };
    // Stops at the first failing command; modules loaded before it stay loaded.
    for (const QStringList& command : commands) {
        bool ok = false;
        pactl(command, &ok);
        if (!ok)
            return QStringLiteral("pactl %1 failed").arg(command.join(QLatin1Char(' ')));
    }
    return {};
}

bool PulseServer::hasRecordingStream()
{
    // Any line of output counts as a recording stream; a pactl failure also reads as false.
    return !pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")}).isEmpty();
}
