#pragma once

#include <QDBusConnection>

class AppState;
class GlobalShortcut;

// The launch-time grab of the global shortcut. A refused grab would leave the user pressing a
// chord that never does anything, so it is told once: as a desktop notification and on the
// session's status line, with the way out. A later successful change of the shortcut clears it.
// A compositor configuration line (Wayland) is told once per line: Meravox cannot see whether the
// user added it.
namespace ShortcutNotice {

void registerAtLaunch(GlobalShortcut& shortcut, AppState& session, QDBusConnection bus = QDBusConnection::sessionBus());

} // namespace ShortcutNotice
