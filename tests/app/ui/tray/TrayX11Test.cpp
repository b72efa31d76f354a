// The tray on a real X server (Xvfb) with a real window manager (Openbox): no tray at first, then
// a tray host that starts later, as a panel does after a login.
#include "ExternalTool.h"
#include "TraySession.h"

#include "TestHome.h"
#include "app/shell/PlatformLoader.h"
#include "app/ui/tray/StatusPopover.h"
#include "kit/store/SharedStore.h"
#include "platform/X11TestDisplay.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include <xcb/xcb.h>

// Qt must connect to the private server, so it starts before the application object exists.
// Without a session bus Qt uses the X11 tray protocol (XEmbed), which a test can play the host of.
static const bool displayStarted = [] {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    return X11TestDisplay::start();
}();

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// A minimal system tray host: owns the tray selection, announces itself, and embeds the icon
// windows that ask to dock at a fixed place.
class FakeTrayHost {
public:
    FakeTrayHost()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
    }
    ~FakeTrayHost() { xcb_disconnect(m_connection); }

    bool start(QRect area)
    {
        if (xcb_connection_has_error(m_connection) != 0)
            return false;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_area = area;
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(area.x()),
            int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, m_window);
        const xcb_atom_t selection = atom(m_connection, "_NET_SYSTEM_TRAY_S0");
        m_opcode = atom(m_connection, "_NET_SYSTEM_TRAY_OPCODE");
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);

        xcb_client_message_event_t manager {};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = screen->root;
        manager.type = atom(m_connection, "MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = m_window;
        xcb_send_event(
            m_connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
        xcb_flush(m_connection);
        return true;
    }

    // The icon window that asked to dock, once it has; embedded at `offset` in the tray.
    std::optional<xcb_window_t> docked(QPoint offset)
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                // SYSTEM_TRAY_REQUEST_DOCK
                if (message->type == m_opcode && message->data.data32[1] == 0) {
                    m_icon = message->data.data32[2];
                    xcb_reparent_window(m_connection, *m_icon, m_window, int16_t(offset.x()), int16_t(offset.y()));
                    xcb_map_window(m_connection, *m_icon);
                    xcb_flush(m_connection);
                }
            }
            std::free(event);
        }
        return m_icon;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_opcode = XCB_ATOM_NONE;
    QRect m_area;
    std::optional<xcb_window_t> m_icon;
};

class TrayX11 : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_TOOLS(X11TestDisplay::missingTools());
        ASSERT_TRUE(displayStarted) << X11TestDisplay::unavailableReason().toStdString();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }
};

} // namespace

namespace {

QString xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The sizes of the visible windows titled exactly "Meravox" (the popover and the main window).
QStringList visibleMeravoxWindows()
{
    QStringList sizes;
    const QString windows = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
        QStringLiteral("--name"), QStringLiteral("^Meravox$")});
    for (const QString& window : windows.split(u'\n', Qt::SkipEmptyParts)) {
        const QString geometry = xdotool({QStringLiteral("getwindowgeometry"), window});
        sizes.append(geometry.section(QStringLiteral("Geometry: "), 1).trimmed());
    }
    return sizes;
}

// Where the X server has the window, in root coordinates: not Qt's idea of it, whose frame margins
// can lag behind the window manager.
QRect serverGeometry(const QWidget& window)
{
    QRect out;
    const QString shell
        = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window.winId())});
    for (const QString& line : shell.split(u'\n')) {
        const int value = line.section(u'=', 1).toInt();
        if (line.startsWith(QLatin1String("X=")))
            out.moveLeft(value);
        else if (line.startsWith(QLatin1String("Y=")))
            out.moveTop(value);
        else if (line.startsWith(QLatin1String("WIDTH=")))
            out.setWidth(value);
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            out.setHeight(value);
    }
    return out;
}

} // namespace

// Opened by a later launch or a file prompt, the popover never has the focus, so no focus loss
// can close it: a press anywhere else does.
TEST_F(TrayX11, APopoverOpenedWithoutAClickClosesOnAClickElsewhere)
{
    TraySession session;
    StatusItemController& controller = *session.controller;
    const auto platform = PlatformLoader::load();
    ASSERT_EQ(platform->name, QStringLiteral("x11"));
    QObject::connect(platform->windowTracker.get(), &WindowTracker::pointerPressed, &controller,
        &StatusItemController::pointerPressed);

    QWidget other;
    other.setGeometry(800, 600, 300, 200);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, 10000));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 10000));

    QCursor::setPos(QPoint(300, 260));
    ASSERT_TRUE(QTest::qWaitFor([] { return QCursor::pos() == QPoint(300, 260); }, 5000));
    controller.showPopover(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller.popover(), 10000));
    QTest::qWait(300);
    EXPECT_FALSE(controller.popover().isActiveWindow()) << "opened without a click, it must not take the focus";
    EXPECT_TRUE(other.isActiveWindow());

    // Clicking the window the user was already in changes no focus at all.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("900"), QStringLiteral("700"), QStringLiteral("click"),
        QStringLiteral("1")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.isPopoverShown(); }, 10000));

    // A click inside keeps it open; the wheel is no click.
    controller.showPopover(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller.popover(), 10000));
    const QPoint inside = controller.popover().frameGeometry().center();
    xdotool({QStringLiteral("mousemove"), QString::number(inside.x()), QString::number(inside.y()),
        QStringLiteral("click"), QStringLiteral("1")});
    // Where the pointer is when the press is handled decides: give it the time to be handled.
    QTest::qWait(300);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("900"), QStringLiteral("700"), QStringLiteral("click"),
        QStringLiteral("4")});
    QTest::qWait(500);
    EXPECT_TRUE(controller.isPopoverShown());
}

TEST_F(TrayX11, ThePopoverOpensAtThePointerUntilATrayStartsAndThenHangsBelowTheIcon)
{
    TraySession session;
    StatusItemController& controller = *session.controller;
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    // No tray: at the pointer, on screen, with the focus.
    QCursor::setPos(QPoint(300, 260));
    ASSERT_TRUE(QTest::qWaitFor([] { return QCursor::pos() == QPoint(300, 260); }, 5000));
    controller.showPopover(true);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&controller.popover(), 10000))
        << "popover " << controller.popover().winId() << ", the window manager's active window "
        << xdotool({QStringLiteral("getactivewindow")}).toStdString() << ", focus "
        << xdotool({QStringLiteral("getwindowfocus")}).toStdString() << ", shown " << controller.popover().isVisible();
    // The window manager may activate the window before it reports where the window went.
    const QRect atPointer = StatusPopover::placement(QRect(), QPoint(300, 260), screen);
    (void)QTest::qWaitFor(
        [&] {
            return controller.popover().geometry() == atPointer
                && serverGeometry(controller.popover()).contains(QPoint(300, 260));
        },
        5000);
    EXPECT_EQ(controller.popover().geometry(), atPointer);
    const QRect onServer = serverGeometry(controller.popover());
    EXPECT_TRUE(onServer.contains(QPoint(300, 260))) << onServer.x() << "," << onServer.y();

    // Another window taking the focus closes it, as a click outside does.
    QWidget other;
    other.setGeometry(900, 600, 200, 150);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, 10000));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isPopoverShown(); }, 10000));

    // A tray host starts: the icon docks by itself.
    FakeTrayHost host;
    const QRect trayArea(1000, 0, 200, 24);
    ASSERT_TRUE(host.start(trayArea));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.docked(QPoint(40, 1)).has_value(); }, 10000))
        << "the icon never asked to dock";
    EXPECT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    const QRect iconArea(trayArea.topLeft() + QPoint(40, 1), QSize(22, 22));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.statusItem().geometry() == iconArea; }, 10000))
        << controller.statusItem().geometry().x() << "," << controller.statusItem().geometry().y();

    QTest::qWait(450);
    controller.togglePopover();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller.popover(), 10000));
    const QRect belowTheIcon = StatusPopover::placement(iconArea, QCursor::pos(), screen);
    (void)QTest::qWaitFor([&] { return controller.popover().geometry() == belowTheIcon; }, 5000);
    EXPECT_EQ(controller.popover().geometry(), belowTheIcon);
    EXPECT_EQ(controller.popover().geometry().top(), iconArea.bottom() + 1);
}

// Without a tray nothing else of Meravox is visible, so the main window opens at launch; a later
// launch (from the application menu) brings it in front of the window the user is working in.
TEST_F(TrayX11, WithoutATrayTheMainWindowOpensAndALaterLaunchBringsItInFront)
{
    // A returning user: the setup window would open beside the main window on a first launch.
    SharedStore::setValue(SharedStore::Key::onboardingComplete, true);
    const QString meravox = TestHome::binaryPath(QStringLiteral("bin/meravox"));
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(meravox);
    QByteArray log;
    const auto logged = [&](const char* text) {
        return QTest::qWaitFor(
                   [&] {
                       log += program.readAll();
                       return log.contains(text) || program.state() == QProcess::NotRunning;
                   },
                   20000)
            && log.contains(text);
    };
    const auto activeWindowName = [] {
        return xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")});
    };
    ASSERT_TRUE(logged("Meravox: no system tray yet")) << log.constData();
    EXPECT_TRUE(
        QTest::qWaitFor([] { return visibleMeravoxWindows() == QStringList {QStringLiteral("900x620")}; }, 10000))
        << visibleMeravoxWindows().join(' ').toStdString();

    // The user works in another window.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other work"));
    other.setGeometry(100, 100, 400, 300);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, 10000));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return activeWindowName() == QLatin1String("Other work"); }, 10000))
        << activeWindowName().toStdString();

    QProcess again;
    again.start(meravox);
    ASSERT_TRUE(again.waitForFinished(20000));
    EXPECT_EQ(again.exitCode(), 0);
    EXPECT_TRUE(logged("Meravox: show requested")) << log.constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindowName() == QLatin1String("Meravox"); }, 10000))
        << activeWindowName().toStdString();
    // The main window, not the popover.
    EXPECT_EQ(visibleMeravoxWindows(), QStringList {QStringLiteral("900x620")});

    program.terminate();
    program.waitForFinished(5000);
}
