/*
 * Checks pasteChordForWindowClass, which maps an X11 window's instance and class names to the
 * chord that pastes there. The table covers ordinary apps and empty names, which get Ctrl+V,
 * terminals that take Ctrl+Shift+V, and programs that take Shift+Insert. It also covers a name
 * that only contains a terminal's name and must fall back to Ctrl+V. Each row is checked on its
 * own and reports its instance name on failure.
 */
#include "app/platform/PasteChord.h"

#include <gtest/gtest.h>

TEST(PasteChord, TerminalsAndEditorsByWindowClass)
{
    struct Case {
        const char* instance;
        const char* className;
        PasteChord chord;
    };
    // Class names keep the case the window reports, for example xterm with XTerm and urxvt with
    // URxvt.
    const Case cases[] = {
        {"firefox", "firefox", PasteChord::ctrlV},
        {"mvx-test-lineedit", "Mvx-test-lineedit", PasteChord::ctrlV},
        {"", "", PasteChord::ctrlV},
        {"gnome-terminal-server", "Gnome-terminal", PasteChord::ctrlShiftV},
        {"sakura", "Sakura", PasteChord::ctrlShiftV},
        {"xfce4-terminal", "Xfce4-terminal", PasteChord::ctrlShiftV},
        {"konsole", "konsole", PasteChord::ctrlShiftV},
        {"Alacritty", "Alacritty", PasteChord::ctrlShiftV},
        {"org.wezfurlong.wezterm", "org.wezfurlong.wezterm", PasteChord::ctrlShiftV},
        {"st-256color", "st-256color", PasteChord::ctrlShiftV},
        {"xterm", "XTerm", PasteChord::shiftInsert},
        {"urxvt", "URxvt", PasteChord::shiftInsert},
        // Ctrl+V scrolls in Emacs and starts a visual block in gVim.
        {"emacs", "Emacs", PasteChord::shiftInsert},
        {"gvim", "Gvim", PasteChord::shiftInsert},
        {"vim", "Vim", PasteChord::shiftInsert},
        // A name that merely contains a terminal's name is not that terminal.
        {"xterminal-notes", "Xterminal-notes", PasteChord::ctrlV},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pasteChordForWindowClass(QString::fromLatin1(c.instance), QString::fromLatin1(c.className)), c.chord)
            << c.instance;
}
