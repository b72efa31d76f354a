/*
 * Maps a window's WM_CLASS or Wayland app id to the keystroke that pastes in it. A linear scan of
 * a fixed table matches either class part case-insensitively, the first matching row wins, and any
 * window not listed pastes with Ctrl+V. The app id form checks the one id as both parts.
 */
#include "app/platform/PasteChord.h"

namespace {

// One table row: a name as it appears in WM_CLASS or an app id, and the chord that pastes there.
struct WindowChord {
    const char* windowClass;
    PasteChord chord;
};

// Terminals and editors that do not paste with Ctrl+V. Add new ones here.
constexpr WindowChord windows[] = {
    {"gnome-terminal-server", PasteChord::ctrlShiftV},
    {"gnome-terminal", PasteChord::ctrlShiftV},
    {"org.gnome.Terminal", PasteChord::ctrlShiftV},
    {"org.gnome.Console", PasteChord::ctrlShiftV},
    {"xfce4-terminal", PasteChord::ctrlShiftV},
    {"sakura", PasteChord::ctrlShiftV},
    {"lxterminal", PasteChord::ctrlShiftV},
    {"mate-terminal", PasteChord::ctrlShiftV},
    {"tilix", PasteChord::ctrlShiftV},
    {"com.gexperts.Tilix", PasteChord::ctrlShiftV},
    {"terminator", PasteChord::ctrlShiftV},
    {"konsole", PasteChord::ctrlShiftV},
    {"org.kde.konsole", PasteChord::ctrlShiftV},
    {"kitty", PasteChord::ctrlShiftV},
    {"alacritty", PasteChord::ctrlShiftV},
    {"foot", PasteChord::ctrlShiftV},
    {"footclient", PasteChord::ctrlShiftV},
    {"org.wezfurlong.wezterm", PasteChord::ctrlShiftV},
    {"wezterm", PasteChord::ctrlShiftV},
    {"qterminal", PasteChord::ctrlShiftV},
    {"st", PasteChord::ctrlShiftV},
    {"st-256color", PasteChord::ctrlShiftV},
    {"xterm", PasteChord::shiftInsert},
    {"uxterm", PasteChord::shiftInsert},
    {"urxvt", PasteChord::shiftInsert},
    {"rxvt", PasteChord::shiftInsert},
    {"emacs", PasteChord::shiftInsert},
    // gVim: GTK builds say Gvim, the Motif and Athena builds Vim.
    {"gvim", PasteChord::shiftInsert},
    {"vim", PasteChord::shiftInsert},
};

} // namespace

PasteChord pasteChordForWindowClass(const QString& instanceName, const QString& className)
{
    for (const WindowChord& window : windows) {
        // The literal is viewed without a copy; e.g. class "Gvim" matches the row "gvim" and gets
        // Shift+Insert.
        const QLatin1String name(window.windowClass);
        if (instanceName.compare(name, Qt::CaseInsensitive) == 0 || className.compare(name, Qt::CaseInsensitive) == 0)
            return window.chord;
    }
    return PasteChord::ctrlV;
}

PasteChord pasteChordForAppId(const QString& appId)
{
    return pasteChordForWindowClass(appId, appId);
}
