// The keymap our virtual keyboard uploads, read back the way a compositor reads it, and the
// chord chosen by a Wayland app id.
#include "app/platform/wayland/WlrKeymap.h"
#include "app/platform/PasteChord.h"

#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace {

struct XkbDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};

} // namespace

TEST(WlrKeymap, EveryChordTypesItsKeysWithItsModifiersFromTheUploadedTextAlone)
{
    const auto keymap = WlrKeymap::create();
    ASSERT_TRUE(keymap);
    ASSERT_TRUE(keymap->text().endsWith('\0'));

    // A compositor with no keyboard files of its own must still compile it.
    std::unique_ptr<xkb_context, XkbDeleter> context(xkb_context_new(
        static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES)));
    std::unique_ptr<xkb_keymap, XkbDeleter> compiled(xkb_keymap_new_from_string(
        context.get(), keymap->text().constData(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    ASSERT_TRUE(compiled);

    struct Case {
        PasteChord chord;
        std::vector<const char*> modifiers;
        xkb_keysym_t key;
    };
    const Case cases[] = {
        {PasteChord::ctrlV, {XKB_MOD_NAME_CTRL}, XKB_KEY_v},
        {PasteChord::ctrlShiftV, {XKB_MOD_NAME_CTRL, XKB_MOD_NAME_SHIFT}, XKB_KEY_V},
        {PasteChord::shiftInsert, {XKB_MOD_NAME_SHIFT}, XKB_KEY_Insert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.chord));
        const WlrKeymap::Stroke stroke = keymap->stroke(c.chord);
        ASSERT_EQ(stroke.keys.size(), c.modifiers.size() + 1);
        ASSERT_EQ(stroke.modifierCount, c.modifiers.size());
        // The keys as the receiving client's state machine follows them (evdev code + 8).
        std::unique_ptr<xkb_state, XkbDeleter> state(xkb_state_new(compiled.get()));
        for (std::size_t i = 0; i < stroke.modifierCount; ++i)
            xkb_state_update_key(state.get(), stroke.keys[i] + 8, XKB_KEY_DOWN);
        for (const char* modifier : c.modifiers)
            EXPECT_EQ(xkb_state_mod_name_is_active(state.get(), modifier, XKB_STATE_MODS_DEPRESSED), 1) << modifier;
        // The mask we announce is exactly what the modifier keys set: nothing more, nothing less.
        EXPECT_EQ(xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_DEPRESSED), stroke.modifiers);
        EXPECT_EQ(xkb_state_key_get_one_sym(state.get(), stroke.keys.back() + 8), c.key);
    }
}

TEST(PasteChordForAppId, TerminalsAndEditorsByTheirWaylandOrXWaylandAppId)
{
    struct Case {
        const char* appId;
        PasteChord chord;
    };
    const Case cases[] = {
        {"foot", PasteChord::ctrlShiftV},
        {"org.gnome.Terminal", PasteChord::ctrlShiftV},
        {"org.gnome.Console", PasteChord::ctrlShiftV},
        {"org.kde.konsole", PasteChord::ctrlShiftV},
        {"com.gexperts.Tilix", PasteChord::ctrlShiftV},
        {"Alacritty", PasteChord::ctrlShiftV},
        {"org.wezfurlong.wezterm", PasteChord::ctrlShiftV},
        // X11 programs through XWayland carry their WM_CLASS class.
        {"XTerm", PasteChord::shiftInsert},
        {"Emacs", PasteChord::shiftInsert},
        {"firefox", PasteChord::ctrlV},
        {"org.gnome.TextEditor", PasteChord::ctrlV},
        {"", PasteChord::ctrlV},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pasteChordForAppId(QString::fromLatin1(c.appId)), c.chord) << c.appId;
}
