#pragma once

#include <QRegion>

#include <optional>

class QWindow;

// What a floating overlay window (the pill) asks of the desktop beyond Qt's own window flags: no
// taskbar or pager entry, every virtual desktop, above other windows, never the focus, and the
// pointer only where it draws.
class OverlayWindowHints {
public:
    virtual ~OverlayWindowHints() = default;

    // Before each map, since window managers drop these hints when a window is withdrawn.
    virtual void prepareForMap(QWindow& window) = 0;
    // Whether setShape() can take the pointer off parts of the window. Without it the owner falls
    // back to Qt's window mask, which also clips what is drawn.
    virtual bool canShapeInput() const = 0;
    // Whether a compositing manager draws translucent pixels on the window's screen.
    virtual bool compositing(QWindow& window) = 0;
    // `input` (device pixels) takes the pointer; everywhere else clicks fall through to what lies
    // below. `bounding`, when given, also cuts the drawn window to it (for desktops without a
    // compositor, where transparent pixels show black); without it the whole window is drawn.
    virtual void setShape(QWindow& window, const QRegion& input, const std::optional<QRegion>& bounding) = 0;
};
