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

namespace {
class IsolatedHome : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { TestHome::isolate(); }
    void OnTestEnd(const testing::TestInfo&) override { TestHome::release(); }
};
} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);
    TestHome::isolate();
    Log::install();
    TestApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new IsolatedHome);
    const int status = RUN_ALL_TESTS();
    TestHome::release();
    return status;
}
