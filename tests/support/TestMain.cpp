// The main of every test executable: an application object for Qt, and a fresh temporary
// HOME for each test.
#include "TestHome.h"

#include "kit/log/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef MERAVOX_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class IsolatedHome : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { TestHome::isolate(); }
    void OnTestEnd(const testing::TestInfo&) override { TestHome::release(); }
};

// The first X server of a fresh machine creates the shared socket folder for its own user. When
// that is a compositor's XWayland run as an unprivileged test user, mutter (run as root) later
// refuses the folder, so a root test run makes it first, as the system would at boot.
void ensureX11SocketFolder()
{
    if (::geteuid() != 0)
        return;
    if (::mkdir("/tmp/.X11-unix", 01777) == 0)
        ::chmod("/tmp/.X11-unix", 01777);
}
} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);
    ensureX11SocketFolder();
    TestHome::isolate();
    Log::install();
    TestApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new IsolatedHome);
    const int status = RUN_ALL_TESTS();
    TestHome::release();
    return status;
}
