/*
 * Pastes by typing a key chord through a virtual keyboard that create() sets up once. create()
 * compiles the fixed keymap, writes it into a sealed in-memory file and uploads it; the paster
 * then keeps the keyboard, the keymap and the clipboard reference. sendPasteChord() checks the
 * connection and asks the optional toplevel tracker which window is active. It refuses when that
 * window is ours or is not the target, picks a chord from the active window's app id, presses the
 * chord's keys, then releases them in reverse, sending explicit modifier updates. Without a
 * tracker it sends ctrl+V with no window checks.
 */
#include "app/platform/wayland/WlrVirtualKeyboardPaster.h"

#include "app/platform/Clipboard.h"
#include "app/platform/wayland/WaylandConnection.h"
#include "app/platform/wayland/WlrToplevelTracker.h"
#include "kit/log/Log.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <chrono>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The keymap goes to the compositor as a sealed in-memory file.
int keymapFile(const QByteArray& text)
{
    // Close-on-exec keeps the descriptor out of child processes; sealing has to be allowed at
    // creation for the seals added below.
    const int fd = memfd_create("meravox-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    qsizetype written = 0;
    // write() may take fewer bytes than asked, so the loop resumes where it stopped; a zero or
    // negative result closes the file and reports failure.
    while (written < text.size()) {
        const ssize_t n = write(fd, text.constData() + written, static_cast<size_t>(text.size() - written));
        if (n <= 0) {
            close(fd);
            return -1;
        }
        written += n;
    }
    // The seals fix the file's size and content, so the compositor mapping it sees the keymap
    // exactly as written.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
}

uint32_t nowMs()
{
    using namespace std::chrono;
    // Truncated to 32 bits to fit the key event timestamp; the value wraps around but serves only
    // as that timestamp.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

std::unique_ptr<WlrVirtualKeyboardPaster> WlrVirtualKeyboardPaster::create(
    std::shared_ptr<WaylandConnection> connection, Clipboard& clipboard, const WlrToplevelTracker* tracker,
    QObject* parent)
{
    if (connection->virtualKeyboardManager() == nullptr || connection->seat() == nullptr)
        return nullptr;
    auto keymap = WlrKeymap::create();
    if (!keymap)
        return nullptr;
    const int fd = keymapFile(keymap->text());
    if (fd < 0)
        return nullptr;
    zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
        connection->virtualKeyboardManager(), connection->seat());
    // The announced size is text().size(), which includes the trailing nul WlrKeymap appends.
    zwp_virtual_keyboard_v1_keymap(
        keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<uint32_t>(keymap->text().size()));
    // Our descriptor is closed right after the request is queued.
    close(fd);
    // Flushed at once so the keymap is in place well before the first chord.
    connection->flush();
    return std::unique_ptr<WlrVirtualKeyboardPaster>(
        new WlrVirtualKeyboardPaster(std::move(connection), clipboard, tracker, std::move(*keymap), keyboard, parent));
}

WlrVirtualKeyboardPaster::WlrVirtualKeyboardPaster(std::shared_ptr<WaylandConnection> connection, Clipboard& clipboard,
    const WlrToplevelTracker* tracker, WlrKeymap keymap, zwp_virtual_keyboard_v1* keyboard, QObject* parent)
    : Paster(parent)
    , m_connection(std::move(connection))
    , m_clipboard(clipboard)
    , m_tracker(tracker)
    , m_keymap(std::move(keymap))
    , m_keyboard(keyboard)
{
}

WlrVirtualKeyboardPaster::~WlrVirtualKeyboardPaster()
{
    zwp_virtual_keyboard_v1_destroy(m_keyboard);
    m_connection->flush();
}

bool WlrVirtualKeyboardPaster::isAllowed() const
{
    // A compositor that refuses virtual keyboards (an "unauthorized" error) closes the connection.
    return m_connection->isAlive();
}

void WlrVirtualKeyboardPaster::activate(const RunningApplication&) { }

bool WlrVirtualKeyboardPaster::isActive(const RunningApplication& application) const
{
    // Without a tracker, no window counts as active and none as terminated.
    return m_tracker != nullptr && m_tracker->isActivated(application.windowIdentifier);
}

bool WlrVirtualKeyboardPaster::hasTerminated(const RunningApplication& application) const
{
    return m_tracker != nullptr && !m_tracker->exists(application.windowIdentifier);
}

QCoro::Task<bool> WlrVirtualKeyboardPaster::sendPasteChord(std::optional<RunningApplication> target)
{
    if (!m_connection->isAlive())
        co_return false;
    PasteChord chord = PasteChord::ctrlV;
    if (m_tracker != nullptr) {
        const auto front = m_tracker->frontmostApplication();
        // Another application cannot be brought forward from here on Wayland: the transcript
        // stays on the clipboard rather than landing in our own window.
        if (front && m_tracker->isThisApplication(*front)) {
            qCInfo(lcMeravox) << "paste keystroke withheld: a Meravox window is the active one";
            co_return false;
        }
        // With a target, the active window must carry the same identifier; when no active window
        // is known, the chord is withheld too.
        if (target && !(front && front->windowIdentifier == target->windowIdentifier)) {
            qCInfo(lcMeravox) << "paste keystroke withheld: the target window is not the active one";
            co_return false;
        }
        // A window without an app id keeps ctrl+V.
        if (front && front->bundleIdentifier)
            chord = pasteChordForAppId(*front->bundleIdentifier);
    }
    // Shift+Insert pastes the primary selection, so the clipboard's text is copied there first.
    if (chord == PasteChord::shiftInsert)
        m_clipboard.setSelectionText(m_clipboard.text());

    const WlrKeymap::Stroke stroke = m_keymap.stroke(chord);
    // Worked case, ctrl+shift+V: keys holds control, shift and V, and modifierCount is 2. Control
    // and shift are pressed, then the mask for both is sent, then V is pressed.
    for (std::size_t i = 0; i < stroke.keys.size(); ++i) {
        zwp_virtual_keyboard_v1_key(m_keyboard, nowMs(), stroke.keys[i], WL_KEYBOARD_KEY_STATE_PRESSED);
        // Our keyboard's state is not derived from its keys: the modifiers are told explicitly.
        if (i + 1 == stroke.modifierCount)
            zwp_virtual_keyboard_v1_modifiers(m_keyboard, stroke.modifiers, 0, 0, 0);
    }
    // Keys are released in reverse order, V first; after the last release, which is the first
    // modifier, the mask goes back to 0.
    for (std::size_t i = stroke.keys.size(); i-- > 0;) {
        zwp_virtual_keyboard_v1_key(m_keyboard, nowMs(), stroke.keys[i], WL_KEYBOARD_KEY_STATE_RELEASED);
        if (i == 0)
            zwp_virtual_keyboard_v1_modifiers(m_keyboard, 0, 0, 0, 0);
    }
    m_connection->flush();
    // Reports false when the connection is no longer alive after the flush.
    co_return m_connection->isAlive();
}
