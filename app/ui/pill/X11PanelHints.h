#pragma once

#include <QRegion>

#include <optional>

class QWidget;

// What the pill's window tells an X11 window manager and the X server beyond Qt's own flags.
// Every function does nothing (or answers false) on other platforms.
namespace X11PanelHints {

bool available();
// Before each map, since window managers drop these when a window is withdrawn: no taskbar or
// pager entry, every virtual desktop, above others; and no WM_TAKE_FOCUS, so that with its
// "no input" hint the window manager never gives the window the focus.
void prepareForMap(QWidget& window);
// Whether a compositing manager runs on the window's screen (it owns _NET_WM_CM_Sn).
bool compositing(QWidget& window);
// `input` (device pixels) takes the pointer; everywhere else clicks fall through to what lies
// below. `bounding`, when given, also cuts the drawn window to it (for servers without a
// compositor, where transparent pixels show black); without it the whole window is drawn.
void setShape(QWidget& window, const QRegion& input, const std::optional<QRegion>& bounding);

} // namespace X11PanelHints
