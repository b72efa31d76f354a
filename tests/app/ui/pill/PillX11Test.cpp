// The dictation pill on a real X server (Xvfb) under a real window manager (Openbox): it keeps
// out of the focus, sits where it should, lets margin clicks through and its buttons work.
#include "ExternalTool.h"
#include "PillFixture.h"
#include "app/platform/x11/X11OverlayWindowHints.h"
#include "app/ui/pill/DictationHUDController.h"
#include "app/ui/pill/DictationHUDView.h"
#include "app/ui/pill/HUDButton.h"
#include "app/ui/pill/HUDHostingView.h"
#include "platform/X11TestDisplay.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

// Qt must connect to the private server, so it starts before the application object exists.
static const bool displayStarted = X11TestDisplay::start();

namespace {

// A client of our own, to see what the window manager and the server see.
class XClient {
public:
    XClient()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~XClient() { xcb_disconnect(m_connection); }

    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    std::vector<uint32_t> property(xcb_window_t window, const char* name)
    {
        auto* reply = xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        std::vector<uint32_t> values;
        if (reply != nullptr && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    xcb_window_t activeWindow()
    {
        const auto values = property(m_root, "_NET_ACTIVE_WINDOW");
        return values.empty() ? XCB_NONE : values.front();
    }

    QPoint positionOnRoot(xcb_window_t window)
    {
        auto* reply = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        const QPoint result = reply != nullptr ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
        std::free(reply);
        return result;
    }

    // Asks the window manager to activate `window`, as a pager would: no focus-stealing rule
    // refuses that.
    void requestActivation(xcb_window_t window)
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, m_root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }

    // Where the top-level window holding `window` (its frame, when managed) lies in the root's
    // stacking order, bottom first; -1 when it is not on the screen.
    int stackingIndex(xcb_window_t window)
    {
        xcb_window_t topLevel = window;
        for (int depth = 0; depth < 16; ++depth) {
            auto* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, topLevel), nullptr);
            if (tree == nullptr)
                return -1;
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == m_root || parent == XCB_NONE)
                break;
            topLevel = parent;
        }
        auto* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (tree == nullptr)
            return -1;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        const int index = int(std::find(children, children + count, topLevel) - children);
        std::free(tree);
        return index < count ? index : -1;
    }

    // Claims the selection a compositing manager holds, as if one ran.
    void actAsCompositor()
    {
        const xcb_window_t owner = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, owner, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_connection, owner, atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
};

// An ordinary window that holds the focus and notes where it was clicked.
class ClickTarget : public QWidget {
public:
    std::vector<QPoint> presses;

protected:
    void mousePressEvent(QMouseEvent* event) override { presses.push_back(event->globalPosition().toPoint()); }
};

void xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // A bound for a hung tool, not a speed target: on a loaded machine a run took over 10 s.
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << arguments.join(' ').toStdString();
}

void click(QPoint at)
{
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
        QStringLiteral("1")});
}

QPoint centreOf(const QWidget& widget)
{
    return widget.mapToGlobal(widget.rect().center());
}

} // namespace

class PillX11 : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_TOOLS(X11TestDisplay::missingTools());
        ASSERT_TRUE(X11TestDisplay::isRunning()) << X11TestDisplay::unavailableReason().toStdString();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        target = std::make_unique<ClickTarget>();
        target->setWindowTitle(QStringLiteral("editor"));
        target->setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(40, 40, -40, -20));
        // A map request made while Openbox is still starting can go unanswered: mapped again.
        bool exposed = false;
        for (int attempt = 0; attempt < 6 && !exposed; ++attempt) {
            target->hide();
            target->show();
            exposed = QTest::qWaitForWindowExposed(target.get(), 5000);
        }
        ASSERT_TRUE(exposed);
        // Asked again until the window manager listens.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                x.requestActivation(xcb_window_t(target->winId()));
                return QTest::qWaitFor([&] { return x.activeWindow() == target->winId(); }, 500);
            },
            15000));
        ASSERT_TRUE(QTest::qWaitForWindowActive(target.get()));
        session = std::make_unique<PillSession>();
        windowHints = X11OverlayWindowHints::create();
        ASSERT_TRUE(windowHints);
        controller = std::make_unique<DictationHUDController>(
            *session->state, *windowHints, session->state->recorder().meterSource());
    }

    void TearDown() override
    {
        controller.reset();
        session.reset();
        target.reset();
    }

    // Starts a dictation and waits until the pill is on the screen.
    void record()
    {
        session->state->start(true);
        ASSERT_EQ(session->state->status().kind, AppState::AppStatus::Kind::recording);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return controller->panel() != nullptr && controller->panel()->windowHandle() != nullptr
                    && controller->panel()->windowHandle()->isExposed();
            },
            10000));
        // Let the window manager finish managing it.
        QTest::qWait(300);
    }

    XClient x;
    std::unique_ptr<ClickTarget> target;
    std::unique_ptr<PillSession> session;
    std::unique_ptr<X11OverlayWindowHints> windowHints;
    std::unique_ptr<DictationHUDController> controller;
};

TEST_F(PillX11, ShowsUnderThePointerWithoutTakingTheFocusAndStops)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint pointer = screen->geometry().center() - QPoint(200, 100);
    xdotool({QStringLiteral("mousemove"), QString::number(pointer.x()), QString::number(pointer.y())});
    record();
    const HUDHostingView& panel = *controller->panel();
    const auto id = xcb_window_t(panel.winId());

    EXPECT_EQ(x.activeWindow(), target->winId());
    EXPECT_EQ(QGuiApplication::focusWindow(), target->windowHandle());
    EXPECT_EQ(
        x.positionOnRoot(id), DictationHUDController::panelOrigin(screen->geometry(), screen->availableGeometry()));
    EXPECT_EQ(panel.size(), QSize(352, 96));

    // Out of the taskbar and the pager, above other windows, on every desktop; asked for again
    // at every show, since the window manager forgets it when the window is withdrawn.
    const auto expectDesktopHints = [&] {
        const auto states = x.property(id, "_NET_WM_STATE");
        for (const char* state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"})
            EXPECT_NE(std::find(states.begin(), states.end(), x.atom(state)), states.end()) << state;
        EXPECT_EQ(x.property(id, "_NET_WM_DESKTOP"), std::vector<uint32_t> {0xFFFFFFFF});
    };
    expectDesktopHints();

    click(centreOf(*controller->view()->stopButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->recorder->stopCount == 1; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return session->transcriptions == 1; }, 10000));
    // Delivered, then the pill goes by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->state->lastDelivery() != AppState::Delivery::none; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }, 10000));
    EXPECT_TRUE(target->presses.empty());
    // Clicking the pill left the focus where it was.
    QTest::qWait(300);
    EXPECT_EQ(x.activeWindow(), target->winId());
    EXPECT_EQ(QGuiApplication::focusWindow(), target->windowHandle());

    record();
    expectDesktopHints();
    EXPECT_EQ(x.activeWindow(), target->winId());
    session->state->discard();
}

// Dictating into a full-screen terminal: Openbox stacks a focused full-screen window above every
// "above" window, yet the pill must show over it, and must still not take the focus.
TEST_F(PillX11, StaysOverAFullScreenWindowThatHasTheFocus)
{
    REQUIRE_TEST_TOOLS(missingTools({QStringLiteral("xterm")}));
    QProcess terminal;
    terminal.start(QStringLiteral("xterm"), {QStringLiteral("-fullscreen")});
    const auto fullScreen = [&](xcb_window_t window) {
        const auto states = x.property(window, "_NET_WM_STATE");
        return std::find(states.begin(), states.end(), x.atom("_NET_WM_STATE_FULLSCREEN")) != states.end();
    };
    xcb_window_t editor = XCB_NONE;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            editor = x.activeWindow();
            return editor != XCB_NONE && editor != target->winId() && fullScreen(editor);
        },
        20000))
        << "xterm did not come up full screen";

    record();
    const auto pill = xcb_window_t(controller->panel()->winId());
    EXPECT_GT(x.stackingIndex(pill), x.stackingIndex(editor));
    EXPECT_EQ(x.activeWindow(), editor);

    // The paste activates the target again, which raises it: the pill stays over it.
    x.requestActivation(editor);
    QTest::qWait(300);
    EXPECT_GT(x.stackingIndex(pill), x.stackingIndex(editor));
    EXPECT_EQ(x.activeWindow(), editor);
    EXPECT_TRUE(controller->panel()->isVisible());

    session->state->discard();
    terminal.kill();
    terminal.waitForFinished(5000);
}

class PillX11Margin : public PillX11, public testing::WithParamInterface<bool> { };

TEST_P(PillX11Margin, ClicksReachTheWindowBelow)
{
    const bool composited = GetParam();
    if (composited)
        x.actAsCompositor();
    record();
    const HUDHostingView& panel = *controller->panel();
    // Without a compositor the margin would show black, so the window is cut to the capsule.
    EXPECT_EQ(panel.cutToCapsule(), !composited);

    const QPoint origin = panel.mapToGlobal(QPoint(0, 0));
    // In the margin left of the capsule, and just outside its rounded corner.
    for (const QPoint inPanel : {QPoint(6, 48), QPoint(29, 29)}) {
        ASSERT_FALSE(panel.hitTest(inPanel));
        const QPoint at = origin + inPanel;
        click(at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !target->presses.empty() && target->presses.back() == at; }, 5000))
            << "at " << inPanel.x() << "," << inPanel.y();
    }
    EXPECT_EQ(session->state->status().kind, AppState::AppStatus::Kind::recording);

    // The pill stays above the window just clicked, and its buttons still work.
    click(centreOf(*controller->view()->discardButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->recorder->stopCount == 1; }, 10000));
    EXPECT_EQ(session->state->status().kind, AppState::AppStatus::Kind::idle);
    QTest::qWait(200);
    EXPECT_EQ(session->transcriptions, 0);
}

INSTANTIATE_TEST_SUITE_P(Compositing, PillX11Margin, testing::Bool(),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "composited" : "plain"; });
