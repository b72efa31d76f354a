#pragma once

#include "app/platform/PasteChord.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct xkb_context;
struct xkb_keymap;

// The keymap our virtual keyboard uploads: only the keys the paste chords need, so the chord
// means the same whatever layout the user types with (an Ethiopic group has no "v" on the V key).
class WlrKeymap {
public:
    // The keys of one chord as the compositor receives them.
    struct Stroke {
        // Linux input key codes, in the order they are pressed (modifiers first).
        std::vector<uint32_t> keys;
        // The modifier mask in force once every modifier key of the chord is down.
        uint32_t modifiers = 0;
        // How many of `keys` are modifiers.
        std::size_t modifierCount = 0;
    };

    // Null when xkbcommon cannot compile the map (it always can, unless out of memory).
    static std::optional<WlrKeymap> create();

    // The keymap as XKB text, nul-terminated as the protocol expects.
    const QByteArray& text() const { return m_text; }
    Stroke stroke(PasteChord chord) const;

private:
    struct Deleter {
        void operator()(xkb_context* context) const;
        void operator()(xkb_keymap* keymap) const;
    };

    WlrKeymap() = default;

    std::unique_ptr<xkb_context, Deleter> m_context;
    std::unique_ptr<xkb_keymap, Deleter> m_keymap;
    QByteArray m_text;
};
