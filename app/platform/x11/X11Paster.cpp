#include "app/platform/x11/X11Paster.h"

#include "app/platform/Clipboard.h"
#include "app/platform/PasteChord.h"
#include "app/platform/x11/X11Connection.h"
#include "app/platform/x11/X11KeyLender.h"
#include "app/platform/x11/XcbReply.h"
#include "kit/log/Log.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QPointer>

#include <X11/keysym.h>
#include <xcb/xtest.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

X11Paster::X11Paster(std::shared_ptr<X11Connection> connection, Clipboard& clipboard, QObject* parent)
    : Paster(parent)
    , m_connection(std::move(connection))
    , m_clipboard(clipboard)
    , m_keyLender(new X11KeyLender(m_connection->get(), this))
{
}

bool X11Paster::isAllowed() const
{
    return m_connection->hasXTest();
}

void X11Paster::activate(const RunningApplication& application)
{
    if (application.windowIdentifier != 0)
        m_connection->requestActivation(static_cast<xcb_window_t>(application.windowIdentifier));
}

bool X11Paster::isActive(const RunningApplication& application) const
{
    return application.windowIdentifier != 0 && m_connection->activeWindow() == application.windowIdentifier;
}

bool X11Paster::hasTerminated(const RunningApplication& application) const
{
    // A process that ended has lost its windows; a window that is gone cannot be activated either.
    return !m_connection->windowExists(static_cast<xcb_window_t>(application.windowIdentifier));
}

bool X11Paster::keyboardHeldElsewhere()
{
    // Trying a grab is the only way X tells whether another client holds the keyboard (a
    // password prompt, a screen locker); ours is let go at once.
    const auto grab = xcbReply(xcb_grab_keyboard_reply(m_connection->get(),
        xcb_grab_keyboard(
            m_connection->get(), 0, m_connection->root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    if (!grab || grab->status != XCB_GRAB_STATUS_SUCCESS)
        return true;
    xcb_ungrab_keyboard(m_connection->get(), XCB_CURRENT_TIME);
    m_connection->flush();
    return false;
}

bool X11Paster::targetHasFocus(const RunningApplication& target)
{
    const xcb_window_t active = m_connection->activeWindow();
    if (active == XCB_NONE)
        return false;
    if (active != target.windowIdentifier) {
        const auto front = m_connection->applicationOf(active);
        if (!front || target.processIdentifier == 0 || front->processIdentifier != target.processIdentifier)
            return false;
    }
    return m_connection->focusIsWithin(active);
}

QCoro::Task<bool> X11Paster::sendPasteChord(std::optional<RunningApplication> target)
{
    QPointer<X11Paster> self(this);
    // Ctrl+V arriving while the shortcut's Alt is still down would reach the target as Ctrl+Alt+V.
    const QDeadlineTimer deadline(1s);
    const std::vector<xcb_keycode_t> modifiers = m_connection->heldModifierKeycodes();
    while (m_connection->anyKeyDown(modifiers) && !deadline.hasExpired()) {
        co_await QCoro::sleepFor(15ms);
        if (!self)
            co_return false;
    }
    // Window managers mark a window active and give it the focus in two steps.
    const QDeadlineTimer focusDeadline(focusWait);
    while (target && !targetHasFocus(*target)) {
        if (focusDeadline.hasExpired()) {
            qCInfo(lcMeravox) << "paste keystroke withheld: the keyboard focus is not in the target window";
            co_return false;
        }
        co_await QCoro::sleepFor(25ms);
        if (!self)
            co_return false;
    }
    if (keyboardHeldElsewhere()) {
        qCInfo(lcMeravox) << "paste keystroke withheld: another program holds the keyboard";
        co_return false;
    }

    const auto [instanceName, className] = m_connection->windowClass(m_connection->activeWindow());
    const PasteChord chord = pasteChordForWindowClass(instanceName, className);
    std::vector<xcb_keysym_t> modifierKeysyms;
    xcb_keysym_t key = XK_v;
    switch (chord) {
    case PasteChord::ctrlV:
        modifierKeysyms = {XK_Control_L};
        break;
    case PasteChord::ctrlShiftV:
        modifierKeysyms = {XK_Control_L, XK_Shift_L};
        break;
    case PasteChord::shiftInsert:
        modifierKeysyms = {XK_Shift_L};
        key = XK_Insert;
        break;
    }

    std::vector<xcb_keycode_t> keycodes;
    for (xcb_keysym_t keysym : modifierKeysyms) {
        // A modifier only works from a key in the modifier map; layouts keep Control and Shift.
        const std::vector<xcb_keycode_t> codes = m_connection->keycodes(keysym);
        if (codes.empty() || m_connection->modifierMask(keysym) == 0) {
            qCInfo(lcMeravox) << "paste keystroke skipped: the keyboard layout lacks keysym" << Qt::hex << keysym;
            co_return false;
        }
        keycodes.push_back(codes.front());
    }
    // The key itself must type its keysym in the layout group in use: with an Ethiopic group
    // active the key labelled V types an Ethiopic letter.
    const auto keyCode = m_keyLender->keycodeTyping(key);
    if (!keyCode) {
        qCInfo(lcMeravox) << "paste keystroke skipped: no keycode can type keysym" << Qt::hex << key;
        co_return false;
    }
    keycodes.push_back(*keyCode);
    if (chord == PasteChord::shiftInsert)
        m_clipboard.setSelectionText(m_clipboard.text());

    xcb_connection_t* connection = m_connection->get();
    for (xcb_keycode_t code : keycodes)
        xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto it = keycodes.rbegin(); it != keycodes.rend(); ++it)
        xcb_test_fake_input(connection, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    m_connection->flush();
    co_return true;
}
