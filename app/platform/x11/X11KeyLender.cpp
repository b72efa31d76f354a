/*
 * Finds which keycode types a keysym, preferring a key whose first level gives it in the active
 * XKB layout group, read over a separate connection with a fallback to the core keymap, and
 * otherwise writing the keysym into an unused keycode of the core keymap. One keycode at most is
 * lent: m_lent remembers it, each use restarts the single-shot timer, and giveBack clears its
 * keysyms when the timer fires or the object is destroyed. The layout connection and XKB context
 * are created on the first lookup and kept until destruction.
 */
#include "app/platform/x11/X11KeyLender.h"

#include "app/platform/x11/XcbReply.h"
#include "kit/log/Log.h"

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <vector>

namespace {

// A flat copy of the core mapping: keycode k's perKeycode entries start at (k - first) *
// perKeycode. With first 8 and perKeycode 7, keycode 10 starts at index 14.
struct CoreKeymap {
    xcb_keycode_t first = 0;
    int perKeycode = 0;
    std::vector<xcb_keysym_t> keysyms;

    // True when every column of `code` is NoSymbol; `code` must lie between first and the last
    // keycode read, as nothing checks the range.
    bool isEmpty(xcb_keycode_t code) const
    {
        const size_t start = static_cast<size_t>(code - first) * static_cast<size_t>(perKeycode);
        return std::all_of(keysyms.begin() + static_cast<std::ptrdiff_t>(start),
            keysyms.begin() + static_cast<std::ptrdiff_t>(start + static_cast<size_t>(perKeycode)),
            [](xcb_keysym_t keysym) { return keysym == XCB_NO_SYMBOL; });
    }
};

// One request covers every keycode from the server's minimum to its maximum. On error perKeycode
// stays 0, which callers treat as no keymap.
CoreKeymap coreKeymap(xcb_connection_t* connection)
{
    CoreKeymap map;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    map.first = setup->min_keycode;
    const auto answer = xcbReply(xcb_get_keyboard_mapping_reply(connection,
        xcb_get_keyboard_mapping(
            connection, setup->min_keycode, static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1)),
        nullptr));
    if (!answer)
        return map;
    map.perKeycode = answer->keysyms_per_keycode;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(answer.get());
    map.keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(answer.get()));
    return map;
}

// The modifier map comes flattened, row after row, with 0 in unused slots; callers only ask
// whether a keycode appears anywhere.
std::vector<xcb_keycode_t> modifierKeycodes(xcb_connection_t* connection)
{
    std::vector<xcb_keycode_t> result;
    const auto answer
        = xcbReply(xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!answer)
        return result;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(answer.get());
    result.assign(codes, codes + xcb_get_modifier_mapping_keycodes_length(answer.get()));
    return result;
}

} // namespace

X11KeyLender::X11KeyLender(xcb_connection_t* connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
{
    m_loanTimer.setSingleShot(true);
    connect(&m_loanTimer, &QTimer::timeout, this, &X11KeyLender::giveBack);
}

X11KeyLender::~X11KeyLender()
{
    // The lent keycode is cleared over m_connection before the layout connection and context are
    // released.
    giveBack();
    if (m_context != nullptr)
        xkb_context_unref(m_context);
    if (m_layoutConnection != nullptr)
        xcb_disconnect(m_layoutConnection);
}

std::optional<xcb_keycode_t> X11KeyLender::keycodeTyping(uint32_t keysym)
{
    // The lent keycode itself shows up here once its keysym is in the keymap, so reusing it
    // restarts the timer instead of lending again.
    if (const auto code = keycodeInActiveGroup(keysym)) {
        if (code == m_lent)
            m_loanTimer.start(loanMilliseconds);
        return code;
    }
    // This returns the current loan when there is one, so a new keysym overwrites the lent key
    // rather than taking a second.
    const auto spare = spareKeycode();
    if (!spare)
        return std::nullopt;
    // Shift still gives the capital, for chords such as Ctrl+Shift+V.
    const xcb_keysym_t keysyms[2] = {keysym, xkb_keysym_to_upper(keysym)};
    // The checked request reports failure before the caller sends key events; m_lent is then left
    // as it was.
    if (const auto error = xcbReply(xcb_request_check(
            m_connection, xcb_change_keyboard_mapping_checked(m_connection, 1, *spare, 2, keysyms)))) {
        qCInfo(lcMeravox) << "could not lend keycode" << *spare << "to keysym" << Qt::hex << keysym;
        return std::nullopt;
    }
    m_lent = spare;
    m_loanTimer.start(loanMilliseconds);
    return spare;
}

std::optional<xcb_keycode_t> X11KeyLender::keycodeInActiveGroup(uint32_t keysym)
{
    // Tried once: if the connection or XKB setup fails, m_context stays null and every later call
    // uses the core fallback without reconnecting.
    if (m_layoutConnection == nullptr) {
        m_layoutConnection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_layoutConnection) == 0
            && xkb_x11_setup_xkb_extension(m_layoutConnection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                   XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                   nullptr)
                != 0) {
            m_device = xkb_x11_get_core_keyboard_device_id(m_layoutConnection);
            m_context = xkb_context_new(
                static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
        }
    }
    if (m_context == nullptr || m_device < 0) {
        // No XKB: the core keymap's first column is what a key types without modifiers.
        const CoreKeymap map = coreKeymap(m_connection);
        // Only the first column is compared. With first 8 and perKeycode 4, a match at index 12
        // gives keycode 8 + 12 / 4 = 11.
        for (size_t i = 0; map.perKeycode > 0 && i < map.keysyms.size(); i += static_cast<size_t>(map.perKeycode))
            if (map.keysyms[i] == keysym)
                return static_cast<xcb_keycode_t>(map.first + i / static_cast<size_t>(map.perKeycode));
        return std::nullopt;
    }

    // The keymap and state are built afresh on each call, so a layout switch since the last lookup
    // is seen.
    xkb_keymap* keymap
        = xkb_x11_keymap_new_from_device(m_context, m_layoutConnection, m_device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr)
        return std::nullopt;
    xkb_state* state = xkb_x11_state_new_from_device(keymap, m_layoutConnection, m_device);
    std::optional<xcb_keycode_t> found;
    // Core requests carry one-byte keycodes, so the search stops at 255; the lowest matching key
    // wins.
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap);
         state != nullptr && !found && key <= std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap), 255); ++key) {
        // The layout in use for this key: a key with fewer groups wraps the active one.
        const xkb_layout_index_t layout = xkb_state_key_get_layout(state, key);
        if (layout == XKB_LAYOUT_INVALID)
            continue;
        const xkb_keysym_t* keysyms = nullptr;
        // Level 0 is the unshifted level; keys giving several keysyms there are passed over.
        if (xkb_keymap_key_get_syms_by_level(keymap, key, layout, 0, &keysyms) == 1 && keysyms[0] == keysym)
            found = static_cast<xcb_keycode_t>(key);
    }
    if (state != nullptr)
        xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    return found;
}

std::optional<xcb_keycode_t> X11KeyLender::spareKeycode()
{
    if (m_lent)
        return m_lent;
    const CoreKeymap map = coreKeymap(m_connection);
    if (map.perKeycode == 0)
        return std::nullopt;
    const std::vector<xcb_keycode_t> modifiers = modifierKeycodes(m_connection);
    // The number of keycodes read sets the top: 248 keycodes from 8 make the last 255. The first
    // keycode is never chosen, and keys in the modifier map are skipped because they would act as
    // modifiers.
    const auto last
        = static_cast<xcb_keycode_t>(map.first + map.keysyms.size() / static_cast<size_t>(map.perKeycode) - 1);
    // From the top: no keyboard sends those codes, so no key the user presses changes meaning.
    for (xcb_keycode_t code = last; code > map.first; --code)
        if (map.isEmpty(code) && std::find(modifiers.begin(), modifiers.end(), code) == modifiers.end())
            return code;
    return std::nullopt;
}

void X11KeyLender::giveBack()
{
    // Stopping the timer first, and returning when nothing is lent, makes repeated calls from the
    // timer and destructor do nothing.
    m_loanTimer.stop();
    if (!m_lent)
        return;
    const xcb_keysym_t none[2] = {XCB_NO_SYMBOL, XCB_NO_SYMBOL};
    // Both columns written at lending go back to NoSymbol; the flush pushes the change out, since
    // no reply follows.
    xcb_change_keyboard_mapping(m_connection, 1, *m_lent, 2, none);
    xcb_flush(m_connection);
    m_lent.reset();
}
