/*
 * Reports when the active window changes to another application, and when a pointer button is
 * pressed anywhere, from the events of a shared X connection. The constructor subscribes to
 * property changes on the root window, records the current active window and, where XInput 2.1 or
 * newer exists, selects raw button presses for all master devices; onEvent then sorts each event
 * the connection emits into one of the two signals.
 */
#include "app/platform/x11/X11WindowTracker.h"

#include "app/platform/x11/X11Connection.h"
#include "app/platform/x11/XcbReply.h"

#include <xcb/xinput.h>

X11WindowTracker::X11WindowTracker(std::shared_ptr<X11Connection> connection, QObject* parent)
    : WindowTracker(parent)
    , m_connection(std::move(connection))
{
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection->get(), m_connection->root(), XCB_CW_EVENT_MASK, &mask);
    m_connection->flush();
    // Recording the current window first means a later notice for that same window emits nothing.
    m_active = m_connection->activeWindow();
    watchButtonPresses();
    connect(m_connection.get(), &X11Connection::eventReceived, this, &X11WindowTracker::onEvent);
}

void X11WindowTracker::watchButtonPresses()
{
    xcb_connection_t* connection = m_connection->get();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
    // Without the extension m_inputOpcode stays 0, and onEvent then ignores generic events.
    if (extension == nullptr || extension->present == 0)
        return;
    // Since 2.1 raw events reach the root window also while another client grabs the pointer.
    const auto version
        = xcbReply(xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1))
        return;
    // xcb expects the mask words to follow the header directly; a mask_len of 1 means one 32-bit
    // word.
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask {{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
    xcb_input_xi_select_events(connection, m_connection->root(), 1, &mask.head);
    m_connection->flush();
    // Set only after the selection was sent, so onEvent matches raw events only when they were
    // asked for.
    m_inputOpcode = extension->major_opcode;
}

std::optional<RunningApplication> X11WindowTracker::frontmostApplication() const
{
    return m_connection->applicationOf(m_connection->activeWindow());
}

void X11WindowTracker::onEvent(const xcb_generic_event_t* event)
{
    // Generic events name their extension by opcode, checked before the event type is read.
    if ((event->response_type & 0x7f) == XCB_GE_GENERIC && m_inputOpcode != 0) {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (generic->extension == m_inputOpcode && generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
            // Buttons 4 to 7 are the wheel: scrolling is no click.
            const auto* press = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
            if (press->detail >= 1 && press->detail <= 3)
                emit pointerPressed();
        }
        return;
    }
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    // Changes to any other root property, or on other windows, are ignored.
    if (notify->window != m_connection->root() || notify->atom != m_connection->atom("_NET_ACTIVE_WINDOW"))
        return;
    const xcb_window_t active = m_connection->activeWindow();
    // Several notices for the same window bring one signal at most.
    if (active == m_active)
        return;
    m_active = active;
    // m_active moves on even when no application is found for the window, and then no signal is
    // emitted.
    if (auto application = m_connection->applicationOf(active))
        emit applicationActivated(*application);
}
