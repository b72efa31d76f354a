#pragma once

class GlobalShortcut;
class ShortcutRecorder;

// A recorder's chord goes to the session's global shortcut at once; a refusal goes back to the
// recorder, and the shortcut in force stays as it was.
void bindShortcutRecorder(ShortcutRecorder& recorder, GlobalShortcut& shortcut);
