#pragma once

class AppState;
class StatusItemController;

// How the program connects the tray to the session: drops become file jobs from the menu bar,
// promised files that never came become the session's message, closing the popover declines a
// pending file prompt, the session opens the popover when a file needs the user, and the icon
// follows the file-job flag.
namespace StatusItemWiring {

// Both outlive the connections, or the controller goes first.
void connect(StatusItemController& controller, AppState& state);

} // namespace StatusItemWiring
