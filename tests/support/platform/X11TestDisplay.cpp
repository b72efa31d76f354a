/*
 * Starts a private Xvfb server and Openbox once per test process, then points DISPLAY,
 * QT_QPA_PLATFORM and the session type at them. start() checks that both programs are on PATH and
 * reads the display number Xvfb writes to a pipe. It then starts Openbox under a throwaway HOME
 * and waits until the root window names a window manager. The shared State records whether that
 * worked, the reason when it did not, and the child pids that stopChildren() ends at process exit.
 */
#include "platform/X11TestDisplay.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace X11TestDisplay {

namespace {

// One instance per process, reached through state(); reason keeps its default text until start()
// records a failure.
struct State {
    bool running = false;
    std::string reason = "the X test display was not started";
    std::vector<pid_t> children;
    std::string home;
};

State& state()
{
    static State s;
    return s;
}

// /proc/self/cmdline holds the arguments separated by NUL bytes, so a plain substring search finds
// the flag anywhere among them.
bool listingTestsOnly()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string arguments((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return arguments.find("--gtest_list_tests") != std::string::npos;
}

// Walks PATH entry by entry, skipping empty entries, and falls back to /usr/bin:/bin when PATH is
// unset; true for the first directory holding an executable of that name.
bool onPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string paths = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The loop ends at the last entry, found when no further ':' follows it.
    while (start <= paths.size()) {
        const size_t end = paths.find(':', start);
        const std::string dir = paths.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// The child dies with the test process, even when that one crashes.
pid_t spawn(const std::vector<std::string>& arguments, int keepFd = -1)
{
    // Taken before fork, so the child can compare it with its own parent afterwards.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the test process died between fork and prctl, the child has already been reparented and
    // no signal would come, so it quits at once.
    if (getppid() != parent)
        _exit(127);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    // Every other descriptor is closed, so the server holds no copies of the test's files; keepFd
    // stays open for Xvfb's -displayfd.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd)
            close(fd);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Only reached when exec failed; 127 is the usual shell code for a command that could not run.
    _exit(127);
}

void stopChildren()
{
    // Ends children in reverse order of start, so Openbox ends before the server it is connected
    // to; each one is waited for.
    for (auto it = state().children.rbegin(); it != state().children.rend(); ++it) {
        kill(*it, SIGTERM);
        waitpid(*it, nullptr, 0);
    }
    state().children.clear();
    if (!state().home.empty())
        std::system(("rm -rf '" + state().home + "'").c_str());
}

bool windowManagerRunning(xcb_connection_t* connection, xcb_window_t root)
{
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr);
    if (atom == nullptr)
        return false;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool present = property != nullptr && xcb_get_property_value_length(property) >= 4;
    // Both replies are allocated by xcb and freed here; free on a null property does nothing.
    std::free(property);
    std::free(atom);
    return present;
}

} // namespace

bool start()
{
    // A call after a successful start does nothing more.
    if (state().running)
        return true;
    // While the test framework only lists tests, no server is started and reason keeps its
    // default.
    if (listingTestsOnly())
        return false;
    if (!onPath("Xvfb")) {
        state().reason = "Xvfb is not installed (scripts/install-deps installs it)";
        return false;
    }
    if (!onPath("openbox")) {
        state().reason = "openbox is not installed (scripts/install-deps installs it)";
        return false;
    }

    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        state().reason = "pipe failed";
        return false;
    }
    // -displayfd makes Xvfb pick a free display and write its number to the pipe, which spawn()
    // keeps open in the child.
    const pid_t server = spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp", "-noreset"},
        pipeFds[1]);
    // The write end is closed here so that read() sees end of file if Xvfb exits without writing.
    close(pipeFds[1]);
    state().children.push_back(server);
    // Registered once the first child exists, so the children and the temporary HOME go at normal
    // exit.
    std::atexit(stopChildren);

    std::string display;
    pollfd readable {pipeFds[0], POLLIN, 0};
    char buffer[32];
    // Reads until a newline arrives, end of file, an error, or 15 s pass without data.
    while (display.find('\n') == std::string::npos && poll(&readable, 1, 15000) > 0) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof(buffer));
        if (n <= 0)
            break;
        display.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    if (display.find('\n') == std::string::npos) {
        state().reason = "Xvfb did not start";
        return false;
    }
    // A reply of "7\n" becomes ":7".
    display = ":" + display.substr(0, display.find('\n'));

    char home[] = "/tmp/mvx-x11-XXXXXX";
    if (mkdtemp(home) != nullptr)
        state().home = home;
    setenv("DISPLAY", display.c_str(), 1);
    const std::string savedHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    // Openbox writes its session files under HOME; keep them out of the user's.
    setenv("HOME", state().home.c_str(), 1);
    // The fork inherits the temporary HOME, and the caller's HOME is put back right after, so only
    // Openbox sees it.
    state().children.push_back(spawn({"openbox", "--sm-disable"}));
    setenv("HOME", savedHome.c_str(), 1);

    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        state().reason = "cannot connect to Xvfb";
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    bool managed = false;
    // Up to 500 checks 20 ms apart, about 10 s, for Openbox to claim the screen.
    for (int i = 0; i < 500 && !managed; ++i) {
        managed = windowManagerRunning(connection, root);
        if (!managed)
            usleep(20000);
    }
    xcb_disconnect(connection);
    if (!managed) {
        state().reason = "openbox did not start";
        return false;
    }
    // Set only once Openbox runs; an earlier failure leaves the platform and session type as they
    // were, though DISPLAY may already point at the server.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The test display is an X11 session, whatever session the tests were started from.
    setenv("XDG_SESSION_TYPE", "x11", 1);
    // Dropped so the Wayland session the tests may have been started from is not found.
    unsetenv("WAYLAND_DISPLAY");
    state().running = true;
    return true;
}

QString missingTools()
{
    // Reports only the first missing program, Xvfb before Openbox.
    for (const char* program : {"Xvfb", "openbox"}) {
        if (!onPath(program))
            return QString::fromLatin1(program)
                + QStringLiteral(" is not installed (scripts/install-deps installs it)");
    }
    return {};
}

bool isRunning()
{
    return state().running;
}

QString unavailableReason()
{
    return QString::fromStdString(state().reason);
}

} // namespace X11TestDisplay
