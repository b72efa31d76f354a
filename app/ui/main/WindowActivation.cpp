/*
 * Raises and activates a Qt top-level window. On X11 it also sends the window manager an
 * activation request over a private xcb connection. The request carries a server timestamp from
 * serverTime; atom names the properties and the message. That timestamp is first written as the
 * window's user time and then sent with _NET_ACTIVE_WINDOW. Every xcb reply and event is freed
 * with free through the Reply alias.
 */
#include "app/ui/main/WindowActivation.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// xcb hands replies and events out in malloc'd memory that the caller releases with free; Reply
// does this when it leaves scope.
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // Interns the atom and creates it if absent, since only_if_exists is 0. A failed request gives
    // no reply and yields XCB_ATOM_NONE.
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The server's current time: the timestamp of a property change on a window of this private
// connection. Only our own event arrives here, so the wait is one round trip.
xcb_timestamp_t serverTime(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_window_t probe = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // A 1×1 input-only window just off the screen corner, which reports its property changes to
    // this connection.
    xcb_create_window(c, 0, probe, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
        XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t name = atom(c, "_MERAVOX_TIMESTAMP");
    // Appending zero bytes leaves the property empty, yet the server still sends PropertyNotify
    // carrying its time.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, probe, name, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (Reply<xcb_generic_event_t> event {xcb_wait_for_event(c)}) {
        // The top bit of response_type marks events sent by clients, and masking it matches both
        // forms. A null event (broken connection) ends the loop, and XCB_CURRENT_TIME is returned.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            time = reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
            break;
        }
    }
    xcb_destroy_window(c, probe);
    return time;
}

void requestActivation(xcb_window_t window)
{
    int screenNumber = 0;
    // A separate connection to the display named in DISPLAY. If it cannot be opened, the request
    // is skipped and only Qt's own activation stands.
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (c == nullptr || xcb_connection_has_error(c) != 0) {
        if (c != nullptr)
            xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Walks to the screen that xcb_connect chose, stopping early if there are fewer screens.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_timestamp_t time = serverTime(c, root);

    // The window counts as used by the user now, so the manager does not hold it back.
    const xcb_atom_t userTime = atom(c, "_NET_WM_USER_TIME");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, userTime, XCB_ATOM_CARDINAL, 32, 1, &time);

    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(c, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 1; // source: an application
    message.data.data32[1] = time;
    message.data.data32[2] = XCB_NONE;
    // The client message goes to the root window with the substructure masks, where the window
    // manager listens for such requests.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    xcb_disconnect(c);
}

} // namespace

namespace WindowActivation {

void bringToFront(QWidget& window)
{
    // A minimized window is restored first, because raising and activating alone would leave it
    // minimized.
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
    // winId creates the native window if needed, so the X11 id passed on is valid.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        requestActivation(xcb_window_t(window.winId()));
}

} // namespace WindowActivation
