/*
 * Tests SingleInstance, which lets one running copy of the program hold a lock file and a Unix
 * socket in a per-user runtime folder. Later launches hand it InstanceRequest lines over that
 * socket. Unit tests cover the one-line wire format, claim() answering claimed or heldElsewhere,
 * forward() delivering through requestReceived, and taking over a dead copy's lock and socket. The
 * folder tests unset XDG_RUNTIME_DIR and point TMPDIR into the test home to force the fallback
 * path. The last two tests launch the real binary through Program and drive it with command-line
 * arguments, reading its merged output for log lines.
 */
#include "app/platform/SingleInstance.h"
#include "RunTask.h"
#include "TestHome.h"

#include <QCoroProcess>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

TEST(InstanceRequest, LinesRoundTripAndStrangersAreRefused)
{
    // One request of each kind; only openUrl carries a URL, and its fragment, with an escaped
    // space and an &, must come back unchanged.
    const InstanceRequest requests[] = {
        {InstanceRequest::Kind::show, {}},
        {InstanceRequest::Kind::toggle, {}},
        {InstanceRequest::Kind::quit, {}},
        {InstanceRequest::Kind::openUrl, QUrl(QStringLiteral("meravox://auth-callback#access_token=a%20b&x=1"))},
    };
    for (const InstanceRequest& request : requests) {
        // Each encoded request is exactly one newline-terminated line, so the stream can be split
        // on '\n'.
        const QByteArray line = request.encode();
        EXPECT_TRUE(line.endsWith('\n'));
        EXPECT_EQ(line.count('\n'), 1);
        EXPECT_EQ(InstanceRequest::decode(line), request) << line.constData();
    }
    // decode refuses empty input, wrong case, trailing words, URLs of other schemes, and a line
    // with an embedded newline carrying a second request.
    for (const char* line : {"", "TOGGLE", "toggle now", "open https://example.com/", "open javascript:alert(1)",
             "open meravox://a\nquit"}) {
        EXPECT_FALSE(InstanceRequest::decode(QByteArray(line))) << line;
    }
}

TEST(SingleInstance, SecondClaimForwardsToTheFirst)
{
    // claim() and listen() are called in that order: the lock first, then the socket that
    // forward() connects to.
    SingleInstance first;
    ASSERT_EQ(first.claim(), SingleInstance::Claim::claimed);
    ASSERT_TRUE(first.listen());
    // The socket lies in the test home's runtime folder, not the real user's.
    EXPECT_TRUE(SingleInstance::socketPath().startsWith(TestHome::path() + QStringLiteral("/runtime/")));

    SingleInstance second;
    // A second object in the same process is refused while the first holds the lock.
    EXPECT_EQ(second.claim(), SingleInstance::Claim::heldElsewhere);

    QSignalSpy received(&first, &SingleInstance::requestReceived);
    const InstanceRequest link {InstanceRequest::Kind::openUrl, QUrl(QStringLiteral("meravox://auth-callback?code=1"))};
    // runTask drives the static forward coroutine to its end; both requestReceived emissions are
    // recorded by the time the spy's size is checked.
    EXPECT_TRUE(runTask(SingleInstance::forward(link)));
    EXPECT_TRUE(runTask(SingleInstance::forward({InstanceRequest::Kind::toggle, {}})));
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.at(0).at(0).value<InstanceRequest>(), link);
    EXPECT_EQ(received.at(1).at(0).value<InstanceRequest>().kind, InstanceRequest::Kind::toggle);
}

TEST(SingleInstance, ForwardWithNobodyListeningGivesUp)
{
    // Nobody listens, so the 300 ms limit runs out and forward returns false.
    EXPECT_FALSE(runTask(SingleInstance::forward({InstanceRequest::Kind::toggle, {}}, 300ms)));
}

TEST(SingleInstance, LeftoversOfACrashedInstanceAreTakenOver)
{
    // A lock naming a process that no longer runs, and a socket file nobody listens on.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    ASSERT_TRUE(gone.waitForFinished());
    // A finished `true` gives a pid that no longer runs; if processId reads 0, the fixed number is
    // used instead.
    const qint64 deadPid = gone.processId() != 0 ? gone.processId() : 999999;
    QFile lock(SingleInstance::lockPath());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // Written as a pid, then a name, each on its own line, so claim() has a dead pid to detect.
    lock.write(QByteArray::number(deadPid) + "\nmeravox\n\n");
    lock.close();
    {
        // Bound and closed without unlinking, as a killed process leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(SingleInstance::socketPath());
        // Copies the path with its terminating zero. bind creates the socket file, and closing
        // without unlink leaves it on disk for listen to deal with.
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFile::exists(SingleInstance::socketPath()));

    SingleInstance instance;
    ASSERT_EQ(instance.claim(), SingleInstance::Claim::claimed);
    // listen must succeed over the leftover socket file, and the forward below proves it now
    // accepts connections.
    ASSERT_TRUE(instance.listen());
    QSignalSpy received(&instance, &SingleInstance::requestReceived);
    EXPECT_TRUE(runTask(SingleInstance::forward({InstanceRequest::Kind::show, {}})));
    EXPECT_EQ(received.size(), 1);
}

// The name in Qt's own fallback folder, /tmp/runtime-<name>.
static QString userName()
{
    // Falls back to the numeric uid when the password database has no entry.
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(::geteuid());
}

// Without $XDG_RUNTIME_DIR, Qt's fallback folder under /tmp may be taken by someone else (or by a
// file); Meravox then thought it was already running and never started.
TEST(SingleInstance, WithoutARuntimeFolderAPrivateOneIsMade)
{
    const QString temp = TestHome::path() + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(temp));
    // XDG_RUNTIME_DIR is unset and TMPDIR points into the test home, so the runtime folder is
    // looked for under that temp folder; the scope guard puts both back even if an ASSERT returns
    // early.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp));
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        qputenv("TMPDIR", savedTemp);
    });
    const QString qtFallback = temp + QStringLiteral("/runtime-") + userName();
    // Root can hand the folder to another uid with chown; an ordinary user cannot, so a plain file
    // at that path blocks it instead.
    if (::geteuid() == 0) {
        // As root, a folder of another user's; otherwise a file in the way does the same to Qt.
        ASSERT_TRUE(QDir().mkpath(qtFallback));
        ASSERT_EQ(::chown(QFile::encodeName(qtFallback).constData(), 65534, 65534), 0);
    } else {
        QFile blocker(qtFallback);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    // folder() must give a different folder under the temp folder, owned by this user with mode
    // 0700; lstat examines a symlink as itself.
    const QString folder = SingleInstance::folder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(temp + u'/')) << folder.toStdString();
    EXPECT_NE(folder, qtFallback);
    struct stat info { };
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(SingleInstance::lockPath().startsWith(folder + u'/'));

    // The chosen folder must work end to end: lock, socket and forwarding.
    SingleInstance first;
    ASSERT_EQ(first.claim(), SingleInstance::Claim::claimed);
    ASSERT_TRUE(first.listen());
    SingleInstance second;
    EXPECT_EQ(second.claim(), SingleInstance::Claim::heldElsewhere);
    QSignalSpy received(&first, &SingleInstance::requestReceived);
    EXPECT_TRUE(runTask(SingleInstance::forward({InstanceRequest::Kind::toggle, {}})));
    EXPECT_EQ(received.size(), 1);
}

// A folder that is not private is never used, even if it is the one we would make.
TEST(SingleInstance, AFolderOpenToOthersIsNotUsed)
{
    const QString temp = TestHome::path() + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(temp));
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp));
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        qputenv("TMPDIR", savedTemp);
    });
    // Qt's fallback is blocked by a file, and the uid-named folder is pre-created with mode 0777.
    QFile blocker(temp + QStringLiteral("/runtime-") + userName());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const QString ours = temp + QStringLiteral("/meravox-runtime-") + QString::number(::geteuid());
    ASSERT_TRUE(QDir().mkpath(ours));
    ASSERT_EQ(::chmod(QFile::encodeName(ours).constData(), 0777), 0);
    const QString folder = SingleInstance::folder();
    EXPECT_NE(folder, ours);
    // Only that the result lies inside the test home is checked, not the exact path.
    EXPECT_TRUE(folder.startsWith(TestHome::path() + u'/')) << folder.toStdString();
}

namespace {

// The real program, launched the way a desktop launches it.
class Program {
public:
    Program()
    {
        m_process.setProgram(path());
        // Merged channels put stderr into the stream readAll returns, so log lines from either
        // reach m_log.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
    }
    // Kills a still-running program, so no process outlives the test.
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    static QString path() { return TestHome::binaryPath(QStringLiteral("bin/meravox")); }

    QProcess& process() { return m_process; }

    // Starts the process and succeeds once the started line is logged, within waitForLog's 20 s.
    QCoro::Task<bool> start()
    {
        m_process.start();
        co_return co_await waitForLog("Meravox: started");
    }

    // Searches the whole accumulated output, so text split across reads, or read by an earlier
    // wait, is still found. It reads at most every 100 ms and gives up at the 20 s deadline or
    // once the process has exited.
    QCoro::Task<bool> waitForLog(const char* text)
    {
        const QDeadlineTimer deadline(20s);
        while (!m_log.contains(text)) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                co_return false;
            co_await qCoro(m_process).waitForReadyRead(100ms);
            m_log += m_process.readAll();
        }
        co_return true;
    }

    // Drains unread output first, so failure messages show everything logged so far.
    QByteArray log()
    {
        m_log += m_process.readAll();
        return m_log;
    }

private:
    QProcess m_process;
    // Output read so far; it only grows, so every wait searches from the start.
    QByteArray m_log;
};

// Runs another copy with the given arguments for at most 20 s and returns its exit code, or -1 if
// it did not exit normally.
QCoro::Task<int> runMeravox(QStringList arguments)
{
    QProcess process;
    process.start(Program::path(), arguments);
    co_await qCoro(process).waitForFinished(20s);
    co_return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

TEST(SingleInstance, LaterLaunchesReachTheRunningProgram)
{
    Program first;
    // The first copy owns the instance; later launches must hand their request to it and exit with
    // 0.
    ASSERT_TRUE(runTask(first.start())) << first.log().constData();

    struct Case {
        QStringList arguments;
        const char* logged;
    };
    // No argument means show, and a link argument is forwarded as openUrl; each case waits for its
    // log line in the first copy.
    const Case cases[] = {
        {{QStringLiteral("--toggle")}, "Meravox: toggle requested"},
        {{}, "Meravox: show requested"},
        {{QStringLiteral("meravox://auth-callback#access_token=SECRET123")}, "Meravox: link received"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runTask(runMeravox(c.arguments)), 0) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(runTask(first.waitForLog(c.logged))) << c.logged << "\n" << first.log().constData();
    }
    // The token carried by the link must never appear in the first copy's output.
    EXPECT_FALSE(first.log().contains("SECRET123"));

    // A forwarded --quit makes the first copy exit normally with code 0.
    EXPECT_EQ(runTask(runMeravox({QStringLiteral("--quit")})), 0);
    // It may already have ended while the quitting launch was awaited.
    EXPECT_TRUE(first.process().state() == QProcess::NotRunning || first.process().waitForFinished(10000));
    EXPECT_EQ(first.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process().exitCode(), 0);
    // With nothing running, --quit has nothing to do and starts nothing.
    EXPECT_EQ(runTask(runMeravox({QStringLiteral("--quit")})), 0);
    EXPECT_FALSE(QFile::exists(SingleInstance::socketPath()));
}

TEST(SingleInstance, ProgramStartsAgainAfterACrash)
{
    {
        Program crashed;
        ASSERT_TRUE(runTask(crashed.start()));
        ::kill(pid_t(crashed.process().processId()), SIGKILL);
        ASSERT_TRUE(crashed.process().waitForFinished(10000));
    }
    ASSERT_TRUE(QFile::exists(SingleInstance::lockPath()));

    Program next;
    ASSERT_TRUE(runTask(next.start())) << next.log().constData();
    EXPECT_EQ(runTask(runMeravox({QStringLiteral("--toggle")})), 0);
    EXPECT_TRUE(runTask(next.waitForLog("Meravox: toggle requested")));
}
