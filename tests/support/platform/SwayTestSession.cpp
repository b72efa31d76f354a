/*
 * Runs a headless sway with XWayland for Wayland desktop tests and gives its clients the sockets
 * and environment to reach it. start() writes a config into a private runtime folder and launches
 * sway, through setpriv as nobody when running as root. It then polls that folder until the
 * Wayland socket, the IPC socket and XWayland's display all appear. stop(), also run by the
 * destructor, ends sway and then the children it had. swaymsg() talks to the IPC socket that
 * start() found.
 */
#include "platform/SwayTestSession.h"

#include "ExternalTool.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

#include <unistd.h>

namespace {
// Debian's unprivileged user, present on every system.
constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

bool runsAsRoot()
{
    return geteuid() == 0;
}

// Lists the processes whose parent is the given pid by reading every numeric entry under /proc;
// entries that vanish or cannot be read are skipped.
QList<pid_t> childrenOf(pid_t parent)
{
    QList<pid_t> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = static_cast<pid_t>(entry.toInt(&numeric));
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid …": the name may hold spaces, so count from its closing bracket.
        const QByteArray line = stat.readAll();
        // For "123 (a b) S 45 …", the text two characters past the last ')' is "S 45 …", so the
        // second field, 45, is the parent id.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toInt() == parent)
            children << pid;
    }
    return children;
}
} // namespace

SwayTestSession::~SwayTestSession()
{
    stop();
}

QString SwayTestSession::missingTools()
{
    // Under root, sway is started through setpriv and root is let into XWayland through xhost, so
    // both tools are needed as well.
    QStringList tools {QStringLiteral("sway"), QStringLiteral("swaymsg"), QStringLiteral("Xwayland")};
    if (runsAsRoot())
        tools << QStringLiteral("setpriv") << QStringLiteral("xhost");
    return ::missingTools(tools);
}

QString SwayTestSession::start(const QStringList& configLines)
{
    // QTemporaryDir can fail to create its folder; nothing is started then.
    if (!m_runtime.isValid())
        return QStringLiteral("no temporary folder");
    const QString runtime = m_runtime.path();
    // XWayland's display, as sway hands it to what it starts.
    const QString displayFile = runtime + QStringLiteral("/display");
    // XWayland lets in only its own user: the test's clients run as root while sway runs as
    // nobody, so root is let in before the display is announced.
    const QString letRootIn = runsAsRoot() ? QStringLiteral("xhost +si:localuser:root >/dev/null && ") : QString();
    // The exec line writes $DISPLAY into the display file, and start() waits until that file holds
    // a value, so a session is never reported ready without its X display.
    QStringList config {QStringLiteral("xwayland enable"), QStringLiteral("output HEADLESS-1 resolution 1280x800"),
        QStringLiteral("exec sh -c '%1echo \"$DISPLAY\" > %2'").arg(letRootIn, displayFile)};
    config << configLines;
    const QString configPath = runtime + QStringLiteral("/sway.conf");
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(config.join(QLatin1Char('\n')).toUtf8() + '\n') < 0)
        return QStringLiteral("cannot write %1").arg(configPath);
    file.close();

    // A fresh environment instead of the test's own, so no display, bus or runtime folder of the
    // caller reaches sway; only PATH is kept so the tools can be found.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("HOME"), runtime);
    // Headless backend, software renderer and no input devices let sway run with no screen,
    // graphics card or keyboard.
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    // No bus of its own: sway only needs one for what the tests do not use.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/no-bus").arg(runtime));
    m_sway.setProcessEnvironment(environment);
    m_sway.setProcessChannelMode(QProcess::MergedChannels);
    m_sway.setWorkingDirectory(runtime);
    if (runsAsRoot()) {
        // Sway running as nobody must read the config and create its sockets in the runtime
        // folder, so both are handed to nobody first; a failed chown ends start() before anything
        // is launched.
        for (const QString& path : {runtime, configPath})
            if (chown(QFile::encodeName(path).constData(), nobody, nogroup) != 0)
                return QStringLiteral("cannot hand %1 to nobody").arg(path);
        // setpriv replaces itself with sway, so the process id is sway's.
        m_sway.start(QStringLiteral("setpriv"),
            {QStringLiteral("--reuid=%1").arg(nobody), QStringLiteral("--regid=%1").arg(nogroup),
                QStringLiteral("--clear-groups"), QStringLiteral("sway"), QStringLiteral("-c"), configPath});
    } else {
        m_sway.start(QStringLiteral("sway"), {QStringLiteral("-c"), configPath});
    }
    // This only covers launching the program; readiness is checked by the loop below.
    if (!m_sway.waitForStarted(5000))
        return QStringLiteral("sway did not start: %1").arg(m_sway.errorString());

    const QDeadlineTimer deadline(20000);
    QDir dir(runtime);
    // Polls every 50 ms for up to 20 s and gives up early when sway exits; the lock file next to
    // the Wayland socket is skipped.
    while (!deadline.hasExpired() && m_sway.state() == QProcess::Running) {
        const QStringList sockets = dir.entryList({QStringLiteral("wayland-*")}, QDir::System);
        const QStringList ipc = dir.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
        QFile display(displayFile);
        QString x11;
        if (display.open(QIODevice::ReadOnly))
            x11 = QString::fromUtf8(display.readAll()).trimmed();
        for (const QString& socket : sockets)
            if (!socket.endsWith(QLatin1String(".lock")))
                m_waylandDisplay = dir.filePath(socket);
        // m_ipcSocket and m_x11Display are stored only once all three are ready, though
        // m_waylandDisplay may already hold a socket path from an earlier round.
        if (!m_waylandDisplay.isEmpty() && !ipc.isEmpty() && !x11.isEmpty()) {
            m_ipcSocket = dir.filePath(ipc.first());
            m_x11Display = x11;
            return {};
        }
        QThread::msleep(50);
    }
    // Reached on timeout or when sway exited, with what sway printed given as the reason.
    return QStringLiteral("sway did not come up: %1").arg(log());
}

void SwayTestSession::stop()
{
    // A session never started, or already stopped, leaves nothing to do, so calling stop() again,
    // as the destructor does, is harmless.
    if (m_sway.state() == QProcess::NotRunning)
        return;
    // XWayland can outlive sway: its process is ended by id too.
    const QList<pid_t> children = childrenOf(static_cast<pid_t>(m_sway.processId()));
    m_sway.terminate();
    // Up to 5 s for sway to end on SIGTERM, then SIGKILL and another 5 s.
    if (!m_sway.waitForFinished(5000)) {
        m_sway.kill();
        m_sway.waitForFinished(5000);
    }
    // SIGTERM only, without waiting for them to end.
    for (pid_t child : children)
        kill(child, SIGTERM);
}

QProcessEnvironment SwayTestSession::clientEnvironment(const QString& busAddress) const
{
    // Built on the test process's own environment, so the client keeps PATH and the rest, with
    // this session's displays and bus laid on top.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandDisplay);
    environment.insert(QStringLiteral("DISPLAY"), m_x11Display);
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    // Dropped so that a platform forced elsewhere, such as the xcb one X11TestDisplay sets, does
    // not override the session variables above.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

QString SwayTestSession::swaymsg(const QStringList& args, bool* ok) const
{
    const ToolRun run = runTool(QStringLiteral("swaymsg"), QStringList {QStringLiteral("-s"), m_ipcSocket} + args);
    // ok reflects the exit code, while the output is thrown away on failure.
    if (ok != nullptr)
        *ok = run.exitCode == 0;
    return run.exitCode == 0 ? QString::fromUtf8(run.out) : QString();
}

QString SwayTestSession::log()
{
    // readAll consumes what sway printed, so it is appended to m_log and each call returns
    // everything printed since start.
    m_log += m_sway.readAll();
    return QString::fromUtf8(m_log);
}
