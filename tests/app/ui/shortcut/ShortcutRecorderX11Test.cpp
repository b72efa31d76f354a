// The shortcut recorder on a real X server (Xvfb) under a real window manager (Openbox), with
// the session's real key grab and another client holding keys.
#include "ExternalTool.h"
#include "RunTask.h"
#include "app/shell/PlatformLoader.h"
#include "app/ui/shortcut/ShortcutRecorder.h"
#include "app/ui/shortcut/ShortcutRecorderBinding.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SharedStore.h"
#include "platform/X11TestDisplay.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

using namespace std::chrono_literals;

// Qt must connect to the private server, so it starts before the application object exists.
static const bool displayStarted = X11TestDisplay::start();

namespace {

QCoro::Task<bool> eventually(std::function<bool()> condition, std::chrono::milliseconds timeout = 10s)
{
    const QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired())
            co_return false;
        co_await QCoro::sleepFor(25ms);
    }
    co_return true;
}

// Real key events through the server, as a keyboard would send them.
void key(const char* chord)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(chord)}), 0)
        << chord;
}

// Another X client holding a key grab on the root window, as a window manager holds its bindings.
class ForeignGrab {
public:
    ForeignGrab(xcb_keysym_t keysym, uint16_t modifiers)
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_grabbed = codes != nullptr
            && xcb_request_check(m_connection,
                   xcb_grab_key_checked(
                       m_connection, 1, root, modifiers, codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC))
                == nullptr;
        std::free(codes);
        xcb_key_symbols_free(symbols);
    }
    ~ForeignGrab() { xcb_disconnect(m_connection); }
    bool grabbed() const { return m_grabbed; }

private:
    xcb_connection_t* m_connection;
    bool m_grabbed = false;
};

} // namespace

TEST(ShortcutRecorderX11, RecordsFromTheKeyboardAndKeepsTheOldChordWhenAnotherClientHoldsTheNewOne)
{
    REQUIRE_TEST_TOOLS(X11TestDisplay::missingTools());
    REQUIRE_TEST_TOOLS(missingTools({QStringLiteral("xdotool")}));
    ASSERT_TRUE(X11TestDisplay::isRunning()) << X11TestDisplay::unavailableReason().toStdString();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    SharedStore::setValue(SharedStore::Key::uiLanguage, QStringLiteral("en"));
    InterfaceLanguage::instance().refresh();

    auto platform = PlatformLoader::load();
    ASSERT_TRUE(platform);
    GlobalShortcut& shortcut = *platform->globalShortcut;
    ASSERT_TRUE(shortcut.registerStoredShortcut());
    QSignalSpy activated(&shortcut, &GlobalShortcut::activated);

    ShortcutRecorder recorder;
    bindShortcutRecorder(recorder, shortcut);
    recorder.resize(300, 120);
    recorder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&recorder));
    recorder.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&recorder));

    // While recording, the shortcut in force reaches the recorder instead of starting dictation.
    recorder.button()->click();
    ASSERT_TRUE(recorder.isRecording());
    key("ctrl+alt+space");
    ASSERT_TRUE(runTask(eventually([&] { return !recorder.isRecording(); })));
    EXPECT_EQ(activated.size(), 0);
    EXPECT_TRUE(recorder.message().isEmpty());

    {
        ForeignGrab holder(XK_m, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        ASSERT_TRUE(holder.grabbed());
        recorder.button()->click();
        key("ctrl+alt+m");
        ASSERT_TRUE(runTask(eventually([&] { return !recorder.isRecording(); })));
        EXPECT_EQ(recorder.message(),
            QStringLiteral("Another application already uses this shortcut. Choose a different one."));
        EXPECT_EQ(recorder.button()->text(), QStringLiteral("Ctrl+Alt+Space"));
        EXPECT_FALSE(SharedStore::contains(SharedStore::Key::shortcut));
    }
    // The old chord still works once the recorder has let the keyboard go.
    key("ctrl+alt+space");
    ASSERT_TRUE(runTask(eventually([&] { return activated.size() == 1; })));

    recorder.button()->click();
    key("ctrl+alt+j");
    ASSERT_TRUE(runTask(eventually([&] { return !recorder.isRecording(); })));
    EXPECT_TRUE(recorder.message().isEmpty());
    EXPECT_EQ(SharedStore::value(SharedStore::Key::shortcut), QStringLiteral("Ctrl+Alt+J"));
    key("ctrl+alt+space");
    key("ctrl+alt+j");
    ASSERT_TRUE(runTask(eventually([&] { return activated.size() >= 2; })));
    runTask(QCoro::sleepFor(100ms));
    EXPECT_EQ(activated.size(), 2);
    EXPECT_EQ(shortcut.shortcut(), QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_J));
}
