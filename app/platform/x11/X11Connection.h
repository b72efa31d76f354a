#pragma once

#include "app/platform/RunningApplication.h"
#include "app/platform/x11/XcbAtomCache.h"

#include <QByteArray>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

struct _XCBKeySymbols;
class QSocketNotifier;

// Our own connection to the X server, shared by the window tracker, the paster and the
// shortcut. Qt's connection stays Qt's: root-window event masks are per client, and changing
// Qt's would break its own bookkeeping.
class X11Connection : public QObject {
    Q_OBJECT

public:
    // Null when $DISPLAY cannot be reached.
    static std::shared_ptr<X11Connection> open();
    ~X11Connection() override;

    xcb_connection_t* get() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    xcb_atom_t atom(const char* name);
    bool hasXTest() const;
    void flush();

    // Keycodes that produce `keysym` in the current keymap, first column first.
    std::vector<xcb_keycode_t> keycodes(xcb_keysym_t keysym);
    // The modifier bit of the keys that produce `keysym` (Alt_L, Num_Lock…); 0 when none.
    uint16_t modifierMask(xcb_keysym_t keysym);
    // Every key bound to a modifier except the locks, whose state is not "held".
    std::vector<xcb_keycode_t> heldModifierKeycodes();
    bool anyKeyDown(const std::vector<xcb_keycode_t>& keycodes);

    QByteArray property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY);
    xcb_window_t activeWindow();
    bool windowExists(xcb_window_t window);
    // The keyboard focus is `window`, inside it, or on the frame the window manager put around it.
    bool focusIsWithin(xcb_window_t window);
    // WM_CLASS as instance name and class name.
    std::pair<QString, QString> windowClass(xcb_window_t window);
    std::optional<RunningApplication> applicationOf(xcb_window_t window);
    // Asks the window manager to activate `window`, as a pager would, which focus-stealing
    // prevention lets through.
    void requestActivation(xcb_window_t window);

signals:
    // Events arrive here before the event loop sleeps; the pointer lives for the call only.
    void eventReceived(const xcb_generic_event_t* event);
    void keyboardMappingChanged();

private:
    explicit X11Connection(xcb_connection_t* connection, int screen);
    // The process of the client that created `window`, from the X Resource extension; 0 when
    // the server cannot tell (no extension, or a client on another machine).
    qint64 processOfCreator(xcb_window_t window);
    void drain(bool readSocket);
    std::vector<std::vector<xcb_keycode_t>> modifierMapping();

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    _XCBKeySymbols* m_keySymbols = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    XcbAtomCache m_atoms;
    std::optional<bool> m_hasClientIds;
};
