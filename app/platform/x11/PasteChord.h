#pragma once

#include <QString>

// The keystroke that pastes the clipboard in a given kind of window.
enum class PasteChord {
    ctrlV,
    // Terminals keep Ctrl+V for the program running in them.
    ctrlShiftV,
    // xterm and URxvt paste the PRIMARY selection, so the text must be put there too.
    shiftInsert,
};

// By the window's WM_CLASS (either part, in any letter case).
PasteChord pasteChordForWindowClass(const QString& instanceName, const QString& className);
