/*
 * Turns a single-key Qt shortcut into passive X key grabs on the root window and emits activated
 * when a matching press arrives. grab maps the Qt key to a keysym, then to every keycode that
 * produces it, builds the core modifier mask, and grabs each keycode under every combination of
 * the lock bits. release ungrabs exactly the keycodes, modifiers and lock variants grab stored, so
 * those members must stay in step. Events come through the shared connection's eventReceived
 * signal, and a keyboard mapping change runs grab again on the stored sequence.
 */
#include "app/platform/x11/X11GlobalShortcut.h"

#include "app/platform/x11/X11Connection.h"
#include "app/platform/x11/XcbReply.h"

#include <X11/keysym.h>

#include <algorithm>

namespace {

// Letters give the lowercase keysym and F-keys count up from XK_F1: Qt::Key_C is two past Key_A,
// so it yields XK_a + 2, which is XK_c. Keys not covered yield XCB_NO_SYMBOL, which grab reports
// as invalid.
xcb_keysym_t keysymFor(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Space:
        return XK_space;
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Enter:
        return XK_KP_Enter;
    case Qt::Key_Insert:
        return XK_Insert;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Pause:
        return XK_Pause;
    case Qt::Key_Print:
        return XK_Print;
    case Qt::Key_Home:
        return XK_Home;
    case Qt::Key_End:
        return XK_End;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Down:
        return XK_Down;
    case Qt::Key_PageUp:
        return XK_Prior;
    case Qt::Key_PageDown:
        return XK_Next;
    case Qt::Key_Menu:
        return XK_Menu;
    default:
        break;
    }
    // Digits and punctuation: Qt's key codes are their Latin-1 code points, as are the keysyms.
    if (key >= 0x20 && key <= 0xff)
        return static_cast<xcb_keysym_t>(key);
    return XCB_NO_SYMBOL;
}

} // namespace

// The shared pointer keeps the connection alive as long as this object, so the destructor's
// release can still send its ungrabs.
X11GlobalShortcut::X11GlobalShortcut(std::shared_ptr<X11Connection> connection, QObject* parent)
    : GlobalShortcut(parent)
    , m_connection(std::move(connection))
{
    connect(m_connection.get(), &X11Connection::eventReceived, this, &X11GlobalShortcut::onEvent);
    connect(m_connection.get(), &X11Connection::keyboardMappingChanged, this, &X11GlobalShortcut::regrab);
}

X11GlobalShortcut::~X11GlobalShortcut()
{
    release();
}

Result<void, ShortcutError> X11GlobalShortcut::grab(const QKeySequence& sequence)
{
    // Releasing first means a failed grab leaves nothing grabbed, and the previous shortcut is
    // gone even on error.
    release();
    if (auto valid = validate(sequence); !valid)
        return valid;
    // Only the first combination of the sequence is grabbed.
    const QKeyCombination combination = sequence[0];
    const xcb_keysym_t keysym = keysymFor(combination.key());
    const std::vector<xcb_keycode_t> keycodes
        = keysym == XCB_NO_SYMBOL ? std::vector<xcb_keycode_t> {} : m_connection->keycodes(keysym);
    if (keycodes.empty())
        return ShortcutError {ShortcutError::Kind::invalid};

    const Qt::KeyboardModifiers qtModifiers = combination.keyboardModifiers();
    uint16_t modifiers = 0;
    if (qtModifiers & Qt::ShiftModifier)
        modifiers |= XCB_MOD_MASK_SHIFT;
    if (qtModifiers & Qt::ControlModifier)
        modifiers |= XCB_MOD_MASK_CONTROL;
    // Alt and Meta have no fixed core bit: the mask comes from whichever modifier row holds Alt_L
    // or Super_L, falling back to Mod1 and Mod4 when neither key is mapped.
    if (qtModifiers & Qt::AltModifier) {
        const uint16_t alt = m_connection->modifierMask(XK_Alt_L);
        modifiers |= alt != 0 ? alt : uint16_t(XCB_MOD_MASK_1);
    }
    if (qtModifiers & Qt::MetaModifier) {
        const uint16_t super = m_connection->modifierMask(XK_Super_L);
        modifiers |= super != 0 ? super : uint16_t(XCB_MOD_MASK_4);
    }

    // Caps Lock is the core protocol's Lock bit; Num Lock and Scroll Lock sit wherever the
    // modifier mapping put them.
    std::vector<uint16_t> locks = {XCB_MOD_MASK_LOCK};
    // A lock whose bit is already a required modifier is skipped, since toggling it would change
    // the required bits themselves.
    for (xcb_keysym_t lockKey : {XK_Num_Lock, XK_Scroll_Lock})
        if (const uint16_t mask = m_connection->modifierMask(lockKey); mask != 0 && !(mask & modifiers))
            locks.push_back(mask);
    std::vector<uint16_t> variants;
    // Every subset of the lock masks is ORed together. With Lock, Num Lock and Scroll Lock on
    // three distinct bits, subsets 0 to 7 give 8 variants; if Num Lock and Scroll Lock share one
    // bit, duplicates are dropped and 4 remain.
    for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
        uint16_t variant = 0;
        for (size_t i = 0; i < locks.size(); ++i)
            if (subset & (1u << i))
                variant |= locks[i];
        if (std::find(variants.begin(), variants.end(), variant) == variants.end())
            variants.push_back(variant);
    }

    xcb_connection_t* connection = m_connection->get();
    std::vector<xcb_void_cookie_t> cookies;
    // All grabs are sent before any is checked, so the server answers them in one round trip
    // instead of one per grab.
    for (xcb_keycode_t code : keycodes)
        for (uint16_t variant : variants)
            cookies.push_back(xcb_grab_key_checked(connection, 1, m_connection->root(), modifiers | variant, code,
                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    for (const xcb_void_cookie_t& cookie : cookies) {
        // Any error, such as the BadAccess X returns when another client already holds that key
        // and modifier combination, marks the whole grab refused.
        if (xcbReply(xcb_request_check(connection, cookie)))
            refused = true;
    }

    // State is stored before the refused check so release knows which grabs to undo, including the
    // ones that succeeded.
    m_keycodes = keycodes;
    m_modifiers = modifiers;
    m_lockVariants = variants;
    m_lockMask = 0;
    for (uint16_t lock : locks)
        m_lockMask |= lock;
    if (refused) {
        // Releases our half of a partial grab: a shortcut that works only with Num Lock off would
        // look like a fault.
        release();
        return ShortcutError {ShortcutError::Kind::taken};
    }
    // Set only on success, so a mapping change does not regrab a refused shortcut.
    m_grabbed = sequence;
    return {};
}

void X11GlobalShortcut::release()
{
    for (xcb_keycode_t code : m_keycodes)
        for (uint16_t variant : m_lockVariants)
            xcb_ungrab_key(m_connection->get(), code, m_connection->root(), m_modifiers | variant);
    // Ungrabs need no reply, so nothing else would push them to the server. Clearing the lists
    // makes a second call send nothing.
    m_connection->flush();
    m_keycodes.clear();
    m_lockVariants.clear();
    m_grabbed = {};
}

void X11GlobalShortcut::regrab()
{
    if (m_grabbed.isEmpty())
        return;
    // A copy is needed: grab starts with release, which clears m_grabbed.
    const QKeySequence sequence = m_grabbed;
    (void)grab(sequence);
}

void X11GlobalShortcut::onEvent(const xcb_generic_event_t* event)
{
    // The top bit marks events delivered through SendEvent; masking it treats those like real
    // ones.
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (std::find(m_keycodes.begin(), m_keycodes.end(), key->detail) == m_keycodes.end())
        return;
    // A release only records its keycode and time for the autorepeat check at the next press.
    if (type == XCB_KEY_RELEASE) {
        m_releaseTime = key->time;
        m_releaseKey = key->detail;
        return;
    }
    // Only the keyboard modifiers; the pointer buttons and the locks do not count.
    if ((key->state & 0xff & ~m_lockMask) != m_modifiers)
        return;
    // Held down, the key repeats as a release and a press with one timestamp.
    if (key->detail == m_releaseKey && key->time == m_releaseTime)
        return;
    // Example: Ctrl+Alt grabbed as 0x0C with Num Lock on Mod2 (0x10) arrives with state 0x1C;
    // masking the locks leaves 0x0C, a match, while an added Shift gives 0x0D and is ignored.
    emit activated();
}
