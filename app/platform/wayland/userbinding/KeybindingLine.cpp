/*
 * Turns a Qt key chord into the text a desktop's own key-binding settings expect. keysymFor maps a
 * Qt key to an xkbcommon keysym, and keyName asks xkbcommon for that keysym's name.
 * gnomeAccelerator and configLine put modifier names from one table, in the table's order, in
 * front of that name, each in its own syntax. A chord of more or less than one combination, or
 * whose key has no keysym, gives an empty string. shellQuoted protects the command wherever a
 * shell reads it.
 */
#include "app/platform/wayland/userbinding/KeybindingLine.h"

#include <QRegularExpression>
#include <QStringList>

#include <xkbcommon/xkbcommon.h>

#include <array>

namespace KeybindingLine {

namespace {

xkb_keysym_t keysymFor(Qt::Key key)
{
    // Letters map to lowercase keysyms: Qt::Key_C gives XKB_KEY_c, named "c".
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XKB_KEY_a + (key - Qt::Key_A);
    // Both ranges run in order, so Qt::Key_F9 lands on XKB_KEY_F9.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XKB_KEY_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Space:
        return XKB_KEY_space;
    case Qt::Key_Escape:
        return XKB_KEY_Escape;
    case Qt::Key_Tab:
        return XKB_KEY_Tab;
    case Qt::Key_Backspace:
        return XKB_KEY_BackSpace;
    case Qt::Key_Return:
        return XKB_KEY_Return;
    case Qt::Key_Enter:
        return XKB_KEY_KP_Enter;
    case Qt::Key_Insert:
        return XKB_KEY_Insert;
    case Qt::Key_Delete:
        return XKB_KEY_Delete;
    case Qt::Key_Pause:
        return XKB_KEY_Pause;
    case Qt::Key_Print:
        return XKB_KEY_Print;
    case Qt::Key_Home:
        return XKB_KEY_Home;
    case Qt::Key_End:
        return XKB_KEY_End;
    case Qt::Key_Left:
        return XKB_KEY_Left;
    case Qt::Key_Up:
        return XKB_KEY_Up;
    case Qt::Key_Right:
        return XKB_KEY_Right;
    case Qt::Key_Down:
        return XKB_KEY_Down;
    case Qt::Key_PageUp:
        return XKB_KEY_Page_Up;
    case Qt::Key_PageDown:
        return XKB_KEY_Page_Down;
    case Qt::Key_Menu:
        return XKB_KEY_Menu;
    default:
        break;
    }
    // Digits and punctuation: Qt's key codes are their Latin-1 code points, as are the keysyms.
    if (key > 0x20 && key <= 0x7e)
        return static_cast<xkb_keysym_t>(key);
    // Any other key, Caps Lock for one, has no keysym here, and the chord then yields no text.
    return XKB_KEY_NoSymbol;
}

// One modifier's spelling in each syntax; the gnome field is the GTK accelerator form.
struct ModifierNames {
    Qt::KeyboardModifier modifier;
    const char* gnome;
    const char* sway;
    const char* hyprland;
    const char* river;
};

// In the order people write them: Ctrl, Alt, Shift, Super.
constexpr std::array<ModifierNames, 4> modifierNames {{
    {Qt::ControlModifier, "<Control>", "ctrl", "CTRL", "Control"},
    {Qt::AltModifier, "<Alt>", "alt", "ALT", "Alt"},
    {Qt::ShiftModifier, "<Shift>", "shift", "SHIFT", "Shift"},
    {Qt::MetaModifier, "<Super>", "mod4", "SUPER", "Super"},
}};

// The chord's single key combination, or nothing when the chord is empty or longer.
std::optional<QKeyCombination> single(const QKeySequence& chord)
{
    // Rejects an empty chord and a multi-stroke one such as Ctrl+K, Ctrl+S alike.
    if (chord.count() != 1)
        return std::nullopt;
    return chord[0];
}

// Text made only of characters no POSIX shell treats specially passes through unchanged. Anything
// else is single-quoted, with each inner quote written as '\'', so "it's" becomes 'it'\''s'. The
// empty string fails the match and comes back as ''.
QString shellQuoted(const QString& text)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

// Sway is checked first, so a list naming several compositors picks it; "ubuntu:GNOME" gives
// other.
Compositor compositorOf(const QString& currentDesktop)
{
    const QStringList names = currentDesktop.toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (names.contains(QLatin1String("sway")))
        return Compositor::sway;
    if (names.contains(QLatin1String("hyprland")))
        return Compositor::hyprland;
    if (names.contains(QLatin1String("river")))
        return Compositor::river;
    return Compositor::other;
}

QString keyName(Qt::Key key)
{
    const xkb_keysym_t keysym = keysymFor(key);
    if (keysym == XKB_KEY_NoSymbol)
        return {};
    std::array<char, 64> name {};
    // xkb_keysym_get_name writes the name NUL-terminated into the buffer; a result of 0 or less
    // means no name came back.
    if (xkb_keysym_get_name(keysym, name.data(), name.size()) <= 0)
        return {};
    return QString::fromLatin1(name.data());
}

QString gnomeAccelerator(const QKeySequence& chord)
{
    const auto combination = single(chord);
    if (!combination)
        return {};
    const QString key = keyName(combination->key());
    if (key.isEmpty())
        return {};
    QString accelerator;
    // Modifiers follow the table's order whatever order the chord has: Ctrl+Alt+Space gives
    // "<Control><Alt>space".
    for (const ModifierNames& names : modifierNames)
        if (combination->keyboardModifiers() & names.modifier)
            accelerator += QLatin1String(names.gnome);
    return accelerator + key;
}

QString configLine(Compositor compositor, const QKeySequence& chord, const QString& command)
{
    const auto combination = single(chord);
    if (!combination || compositor == Compositor::other)
        return {};
    const QString key = keyName(combination->key());
    if (key.isEmpty())
        return {};
    QStringList modifiers;
    for (const ModifierNames& names : modifierNames) {
        if (!(combination->keyboardModifiers() & names.modifier))
            continue;
        switch (compositor) {
        case Compositor::sway:
            modifiers << QLatin1String(names.sway);
            break;
        case Compositor::hyprland:
            modifiers << QLatin1String(names.hyprland);
            break;
        case Compositor::river:
            modifiers << QLatin1String(names.river);
            break;
        case Compositor::other:
            break;
        }
    }
    // For Ctrl+Alt+Space and command C, sway gives "bindsym ctrl+alt+space exec C" and Hyprland
    // gives "bind = CTRL ALT, space, exec, C". River gives "riverctl map normal Control+Alt space
    // spawn 'C'", with the quotes only when C needs them. Without modifiers, Hyprland leaves its
    // first field empty and river writes None.
    switch (compositor) {
    case Compositor::sway:
        // sway hands the rest of the line to sh.
        return QStringLiteral("bindsym %1 exec %2").arg((modifiers << key).join(QLatin1Char('+')), command);
    case Compositor::hyprland:
        return QStringLiteral("bind = %1, %2, exec, %3").arg(modifiers.join(QLatin1Char(' ')), key, command);
    case Compositor::river:
        // riverctl takes the command as one argument, which river runs with sh -c.
        return QStringLiteral("riverctl map normal %1 %2 spawn %3")
            .arg(modifiers.isEmpty() ? QStringLiteral("None") : modifiers.join(QLatin1Char('+')), key,
                shellQuoted(command));
    case Compositor::other:
        break;
    }
    return {};
}

QString toggleCommand(const QString& executable)
{
    // With no path, the bare name is left to PATH. A path with spaces is quoted on its own with
    // --toggle outside the quotes, and river then quotes the whole command once more.
    const QString program = executable.isEmpty() ? QStringLiteral("meravox") : executable;
    return shellQuoted(program) + QStringLiteral(" --toggle");
}

} // namespace KeybindingLine
