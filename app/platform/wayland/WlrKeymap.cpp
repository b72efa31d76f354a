/*
 * Builds a small fixed XKB keymap, compiles it with xkbcommon, and keeps both the compiled map and
 * the text xkbcommon prints back from it. create() must succeed before stroke() is used. stroke()
 * looks up each chord's keys in the compiled map by keysym, turns their XKB key codes into Linux
 * input codes, and builds the modifier mask from the map's own modifier indices. The system's
 * keyboard configuration plays no part in any of this.
 */
#include "app/platform/wayland/WlrKeymap.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// Self-contained (no includes from the system's keyboard files): the compositor compiles it
// as it stands. The key codes are the evdev codes plus 8, as on every Linux keymap.
constexpr char keymapText[] = R"(xkb_keymap {
    xkb_keycodes "meravox" {
        minimum = 8;
        maximum = 255;
        <LFSH> = 50;
        <LCTL> = 37;
        <AB04> = 55;
        <INS> = 118;
    };
    xkb_types "meravox" {
        type "ONE_LEVEL" {
            modifiers = none;
            level_name[Level1] = "Any";
        };
        type "ALPHABETIC" {
            modifiers = Shift+Lock;
            map[Shift] = Level2;
            map[Lock] = Level2;
            level_name[Level1] = "Base";
            level_name[Level2] = "Caps";
        };
    };
    xkb_compatibility "meravox" {
        interpret Shift_L { action = SetMods(modifiers=Shift); };
        interpret Control_L { action = SetMods(modifiers=Control); };
    };
    xkb_symbols "meravox" {
        key <LFSH> { [ Shift_L ] };
        key <LCTL> { [ Control_L ] };
        key <AB04> { type = "ALPHABETIC", [ v, V ] };
        key <INS> { [ Insert ] };
        modifier_map Shift { <LFSH> };
        modifier_map Control { <LCTL> };
    };
};
)";

// Linux input codes are XKB key codes less 8.
constexpr uint32_t evdevOffset = 8;

// Carries the sought keysym into the C callback and the first matching key back out, since the
// callback receives only a void pointer.
struct KeyLookup {
    xkb_keysym_t keysym;
    xkb_keycode_t found = XKB_KEYCODE_INVALID;
};

xkb_keycode_t keycodeOf(xkb_keymap* keymap, xkb_keysym_t keysym)
{
    KeyLookup lookup {keysym};
    xkb_keymap_key_for_each(
        keymap,
        [](xkb_keymap* map, xkb_keycode_t key, void* data) {
            auto* lookup = static_cast<KeyLookup*>(data);
            const xkb_keysym_t* syms = nullptr;
            // Only layout 0, level 0 holding exactly one keysym counts, and the first match is
            // kept; so lowercase v finds the key whose base level is v, not the shifted V.
            if (lookup->found == XKB_KEYCODE_INVALID && xkb_keymap_key_get_syms_by_level(map, key, 0, 0, &syms) == 1
                && syms[0] == lookup->keysym)
                lookup->found = key;
        },
        &lookup);
    return lookup.found;
}

} // namespace

void WlrKeymap::Deleter::operator()(xkb_context* context) const
{
    xkb_context_unref(context);
}

void WlrKeymap::Deleter::operator()(xkb_keymap* keymap) const
{
    xkb_keymap_unref(keymap);
}

std::optional<WlrKeymap> WlrKeymap::create()
{
    WlrKeymap keymap;
    // With no default include paths and no environment names, the map text is complete in itself,
    // and neither system files nor environment variables can change what compiles.
    keymap.m_context.reset(xkb_context_new(
        static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES)));
    // Each failure returns nullopt; the deleters release whatever was already made.
    if (!keymap.m_context)
        return std::nullopt;
    keymap.m_keymap.reset(xkb_keymap_new_from_string(
        keymap.m_context.get(), keymapText, XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap.m_keymap)
        return std::nullopt;
    // What xkbcommon prints back is what every compositor parses, whatever its version.
    char* printed = xkb_keymap_get_as_string(keymap.m_keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
    if (printed == nullptr)
        return std::nullopt;
    keymap.m_text = QByteArray(printed);
    free(printed); // NOLINT(cppcoreguidelines-no-malloc): xkbcommon allocates with malloc
    // The trailing nul becomes part of text().size(), which is the size the keymap is later
    // announced with.
    keymap.m_text.append('\0');
    return keymap;
}

WlrKeymap::Stroke WlrKeymap::stroke(PasteChord chord) const
{
    std::vector<xkb_keysym_t> modifiers;
    xkb_keysym_t key = XKB_KEY_v;
    switch (chord) {
    case PasteChord::ctrlV:
        modifiers = {XKB_KEY_Control_L};
        break;
    case PasteChord::ctrlShiftV:
        modifiers = {XKB_KEY_Control_L, XKB_KEY_Shift_L};
        break;
    case PasteChord::shiftInsert:
        modifiers = {XKB_KEY_Shift_L};
        key = XKB_KEY_Insert;
        break;
    }
    // Worked case, ctrlShiftV: the control key's code, then the shift key's, go into keys with
    // their index bits ORed into the mask, modifierCount becomes 2, and the V key's code is
    // appended third.
    Stroke stroke;
    for (xkb_keysym_t modifier : modifiers) {
        stroke.keys.push_back(keycodeOf(m_keymap.get(), modifier) - evdevOffset);
        // Only Shift_L and Control_L occur as modifiers here, so any modifier that is not shift is
        // control.
        const char* name = modifier == XKB_KEY_Shift_L ? XKB_MOD_NAME_SHIFT : XKB_MOD_NAME_CTRL;
        stroke.modifiers |= 1U << xkb_keymap_mod_get_index(m_keymap.get(), name);
    }
    stroke.modifierCount = stroke.keys.size();
    stroke.keys.push_back(keycodeOf(m_keymap.get(), key) - evdevOffset);
    return stroke;
}
