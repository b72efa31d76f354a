/*
 * Checks that KeybindingLine turns a Qt key chord into a GNOME accelerator and into a binding line
 * for sway, Hyprland and river, giving an empty string for any chord none of them can bind. It
 * also checks that compositorOf picks the compositor from a desktop name and that toggleCommand
 * shell-quotes the program path. Each table row is checked against every output, so one chord
 * covers all formats at once.
 */
#include "app/platform/wayland/userbinding/KeybindingLine.h"

#include <gtest/gtest.h>

// Each chord as GNOME's keyboard settings and each compositor's configuration write it.
TEST(KeybindingLine, ChordsAreWrittenTheWayEachDesktopReadsThem)
{
    // One row per chord, holding the text each desktop expects; an empty string means no binding
    // line is produced.
    struct Case {
        QKeySequence chord;
        const char* gnome;
        const char* sway;
        const char* hyprland;
        const char* river;
    };
    // Sway and Hyprland take this command as written, while river's expected lines wrap it in
    // single quotes as one spawn argument.
    const QString command = QStringLiteral("/usr/bin/meravox --toggle");
    const Case cases[] = {
        {QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_Space), "<Control><Alt>space",
            "bindsym ctrl+alt+space exec /usr/bin/meravox --toggle",
            "bind = CTRL ALT, space, exec, /usr/bin/meravox --toggle",
            "riverctl map normal Control+Alt space spawn '/usr/bin/meravox --toggle'"},
        // Letters are lower case, with Shift written out.
        {QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_D), "<Control><Shift>d",
            "bindsym ctrl+shift+d exec /usr/bin/meravox --toggle",
            "bind = CTRL SHIFT, d, exec, /usr/bin/meravox --toggle",
            "riverctl map normal Control+Shift d spawn '/usr/bin/meravox --toggle'"},
        {QKeySequence(Qt::MetaModifier | Qt::Key_F9), "<Super>F9", "bindsym mod4+F9 exec /usr/bin/meravox --toggle",
            "bind = SUPER, F9, exec, /usr/bin/meravox --toggle",
            "riverctl map normal Super F9 spawn '/usr/bin/meravox --toggle'"},
        // A function key may stand alone.
        {QKeySequence(Qt::Key_F8), "F8", "bindsym F8 exec /usr/bin/meravox --toggle",
            "bind = , F8, exec, /usr/bin/meravox --toggle",
            "riverctl map normal None F8 spawn '/usr/bin/meravox --toggle'"},
        // Punctuation by its keysym name.
        {QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_Minus), "<Control><Alt>minus",
            "bindsym ctrl+alt+minus exec /usr/bin/meravox --toggle",
            "bind = CTRL ALT, minus, exec, /usr/bin/meravox --toggle",
            "riverctl map normal Control+Alt minus spawn '/usr/bin/meravox --toggle'"},
        {QKeySequence(Qt::AltModifier | Qt::Key_PageUp), "<Alt>Prior",
            "bindsym alt+Prior exec /usr/bin/meravox --toggle", "bind = ALT, Prior, exec, /usr/bin/meravox --toggle",
            "riverctl map normal Alt Prior spawn '/usr/bin/meravox --toggle'"},
        // Nothing that no desktop could bind.
        {QKeySequence(), "", "", "", ""},
        {QKeySequence(QStringLiteral("Ctrl+K, Ctrl+D")), "", "", "", ""},
        {QKeySequence(Qt::ControlModifier | Qt::Key_Launch0), "", "", "", ""},
    };
    // Every chord is also checked against Compositor::other, which must give an empty QString
    // whatever the chord.
    for (const Case& c : cases) {
        // Labels any failure with the chord's own text, since the rows have no names.
        SCOPED_TRACE(c.chord.toString().toStdString());
        EXPECT_EQ(KeybindingLine::gnomeAccelerator(c.chord), QString::fromLatin1(c.gnome));
        EXPECT_EQ(KeybindingLine::configLine(KeybindingLine::Compositor::sway, c.chord, command),
            QString::fromLatin1(c.sway));
        EXPECT_EQ(KeybindingLine::configLine(KeybindingLine::Compositor::hyprland, c.chord, command),
            QString::fromLatin1(c.hyprland));
        EXPECT_EQ(KeybindingLine::configLine(KeybindingLine::Compositor::river, c.chord, command),
            QString::fromLatin1(c.river));
        EXPECT_EQ(KeybindingLine::configLine(KeybindingLine::Compositor::other, c.chord, command), QString());
    }
}

TEST(KeybindingLine, TheCompositorComesFromTheCurrentDesktopAndTheCommandIsQuoted)
{
    using KeybindingLine::Compositor;
    // A colon-separated name like "wlroots:sway" matches by element, while "swayfx-like" shows
    // that merely containing a compositor's name is not enough; unknown and empty names give
    // other.
    const std::pair<const char*, Compositor> desktops[] = {
        {"sway", Compositor::sway},
        {"Hyprland", Compositor::hyprland},
        {"river", Compositor::river},
        {"wlroots:sway", Compositor::sway},
        {"KDE", Compositor::other},
        {"GNOME", Compositor::other},
        {"", Compositor::other},
        // A name that only contains one.
        {"swayfx-like", Compositor::other},
    };
    for (const auto& [desktop, compositor] : desktops)
        EXPECT_EQ(KeybindingLine::compositorOf(QString::fromLatin1(desktop)), compositor) << desktop;

    EXPECT_EQ(
        KeybindingLine::toggleCommand(QStringLiteral("/usr/bin/meravox")), QStringLiteral("/usr/bin/meravox --toggle"));
    // A path containing a space is wrapped in single quotes before " --toggle" is appended.
    EXPECT_EQ(KeybindingLine::toggleCommand(QStringLiteral("/home/a b/meravox")),
        QStringLiteral("'/home/a b/meravox' --toggle"));
    // A single quote inside the path closes the quoting, is written as an escaped quote, then
    // reopens it, so "it's" becomes 'it'\''s'.
    EXPECT_EQ(KeybindingLine::toggleCommand(QStringLiteral("/tmp/it's/meravox")),
        QStringLiteral("'/tmp/it'\\''s/meravox' --toggle"));
    // An empty path falls back to the bare name meravox.
    EXPECT_EQ(KeybindingLine::toggleCommand({}), QStringLiteral("meravox --toggle"));
}
