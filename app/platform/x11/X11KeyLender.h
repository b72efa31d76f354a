#pragma once

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

#include <xcb/xcb.h>

struct xkb_context;

// Finds the key that types a keysym in the keyboard layout in use, and lends a spare keycode to a
// keysym the layout lacks: an Ethiopic layout has no `v`, yet Ctrl+V is how most programs paste.
// The loan lasts a few seconds, long enough for every client to read the changed keymap before
// the key event that uses it.
class X11KeyLender : public QObject {
    Q_OBJECT

public:
    // `connection` sends the keymap changes; the layout is read over a connection of our own,
    // because a client that enables XKB no longer receives the core MappingNotify the shortcut's
    // key grabs follow.
    explicit X11KeyLender(xcb_connection_t* connection, QObject* parent = nullptr);
    ~X11KeyLender() override;

    // A keycode that gives `keysym` without Shift in the active layout group, lending a spare
    // keycode when no key does; none when the keymap has no spare keycode either.
    std::optional<xcb_keycode_t> keycodeTyping(uint32_t keysym);

    // How long a lent keycode keeps its keysym after its last use.
    static constexpr int loanMilliseconds = 3000;

private:
    std::optional<xcb_keycode_t> keycodeInActiveGroup(uint32_t keysym);
    std::optional<xcb_keycode_t> spareKeycode();
    void giveBack();

    xcb_connection_t* m_connection;
    xcb_connection_t* m_layoutConnection = nullptr;
    xkb_context* m_context = nullptr;
    int32_t m_device = -1;
    std::optional<xcb_keycode_t> m_lent;
    QTimer m_loanTimer;
};
