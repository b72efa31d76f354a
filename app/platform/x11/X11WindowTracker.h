#pragma once

#include "app/platform/WindowTracker.h"

#include <memory>

#include <xcb/xcb.h>

class X11Connection;

// Follows _NET_ACTIVE_WINDOW on the root window (EWMH), and the pointer's button presses through
// XInput 2 raw events, which reach the root window whatever window is pressed and take no grab.
class X11WindowTracker : public WindowTracker {
    Q_OBJECT

public:
    explicit X11WindowTracker(std::shared_ptr<X11Connection> connection, QObject* parent = nullptr);

    std::optional<RunningApplication> frontmostApplication() const override;

private:
    void onEvent(const xcb_generic_event_t* event);
    void watchButtonPresses();

    std::shared_ptr<X11Connection> m_connection;
    xcb_window_t m_active = XCB_NONE;
    // The XInput extension's opcode; 0 without XInput 2.2.
    uint8_t m_inputOpcode = 0;
};
