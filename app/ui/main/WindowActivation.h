#pragma once

class QWidget;

// Brings a top-level window of ours in front of the others, also when the request comes from
// outside (a later launch), where the window manager's focus-stealing prevention would otherwise
// leave it behind: on X11 a _NET_ACTIVE_WINDOW request with the server's current time.
namespace WindowActivation {

void bringToFront(QWidget& window);

} // namespace WindowActivation
