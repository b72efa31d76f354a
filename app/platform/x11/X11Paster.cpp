#include "platform/x11/X11Paster.h"

#include "log/Log.h"
#include "platform/Clipboard.h"
#include "platform/x11/PasteChord.h"
#include "platform/x11/X11Connection.h"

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

QCoro::Task<> X11Paster::sendPasteChord()
{
    QPointer<X11Paster> self(this);
    // Ctrl+V arriving while the shortcut's Alt is still down would reach the target as Ctrl+Alt+V.
    const QDeadlineTimer deadline(1s);
    const std::vector<xcb_keycode_t> modifiers = m_connection->heldModifierKeycodes();
    while (m_connection->anyKeyDown(modifiers) && !deadline.hasExpired()) {
        co_await QCoro::sleepFor(15ms);
        if (!self)
            co_return;
    }

    const auto [instanceName, className] = m_connection->windowClass(m_connection->activeWindow());
    const PasteChord chord = pasteChordForWindowClass(instanceName, className);
    std::vector<xcb_keysym_t> keysyms;
    switch (chord) {
    case PasteChord::ctrlV:
        keysyms = {XK_Control_L, XK_v};
        break;
    case PasteChord::ctrlShiftV:
        keysyms = {XK_Control_L, XK_Shift_L, XK_v};
        break;
    case PasteChord::shiftInsert:
        keysyms = {XK_Shift_L, XK_Insert};
        m_clipboard.setSelectionText(m_clipboard.text());
        break;
    }

    std::vector<xcb_keycode_t> keycodes;
    for (xcb_keysym_t keysym : keysyms) {
        const std::vector<xcb_keycode_t> codes = m_connection->keycodes(keysym);
        if (codes.empty()) {
            qCInfo(lcMeravox) << "paste keystroke skipped: the keyboard layout lacks keysym" << Qt::hex << keysym;
            co_return;
        }
        keycodes.push_back(codes.front());
    }
    xcb_connection_t* connection = m_connection->get();
    for (xcb_keycode_t code : keycodes)
        xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto it = keycodes.rbegin(); it != keycodes.rend(); ++it)
        xcb_test_fake_input(connection, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    m_connection->flush();
}
