#include "platform/x11/X11WindowTracker.h"

#include "platform/x11/X11Connection.h"

X11WindowTracker::X11WindowTracker(std::shared_ptr<X11Connection> connection, QObject* parent)
    : WindowTracker(parent)
    , m_connection(std::move(connection))
{
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection->get(), m_connection->root(), XCB_CW_EVENT_MASK, &mask);
    m_connection->flush();
    m_active = m_connection->activeWindow();
    connect(m_connection.get(), &X11Connection::eventReceived, this, &X11WindowTracker::onEvent);
}

std::optional<RunningApplication> X11WindowTracker::frontmostApplication() const
{
    return m_connection->applicationOf(m_connection->activeWindow());
}

void X11WindowTracker::onEvent(const xcb_generic_event_t* event)
{
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (notify->window != m_connection->root() || notify->atom != m_connection->atom("_NET_ACTIVE_WINDOW"))
        return;
    const xcb_window_t active = m_connection->activeWindow();
    if (active == m_active)
        return;
    m_active = active;
    if (auto application = m_connection->applicationOf(active))
        emit applicationActivated(*application);
}
