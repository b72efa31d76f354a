#pragma once

#include <QString>

// The keystroke that pastes the clipboard in a given kind of window.
enum class PasteChord {
    ctrlV,
    // Terminals keep Ctrl+V for the program running in them.
    ctrlShiftV,
    // xterm and URxvt paste the PRIMARY selection, so the text must be put there too. So do Emacs
    // and gVim, where Ctrl+V scrolls or starts a visual block: Emacs yanks the clipboard, gVim
    // pastes PRIMARY.
    shiftInsert,
};

// By the window's WM_CLASS (either part, in any letter case). Editors running in a terminal
// follow the terminal's rule: the terminal owns the window.
PasteChord pasteChordForWindowClass(const QString& instanceName, const QString& className);
// By a Wayland app id (the same table: X11 windows through XWayland report their class as app id,
// native ones their reverse-domain name).
PasteChord pasteChordForAppId(const QString& appId);
