#pragma once

#include "app/platform/GlobalShortcut.h"

#include <memory>
#include <vector>

#include <xcb/xcb.h>

class X11Connection;

// A passive key grab on the root window, once for every combination of the lock modifiers so
// that NumLock or CapsLock being on does not disable the shortcut.
class X11GlobalShortcut : public GlobalShortcut {
    Q_OBJECT

public:
    explicit X11GlobalShortcut(std::shared_ptr<X11Connection> connection, QObject* parent = nullptr);
    ~X11GlobalShortcut() override;

protected:
    Result<void, ShortcutError> grab(const QKeySequence& sequence) override;
    void release() override;

private:
    void onEvent(const xcb_generic_event_t* event);
    void regrab();

    std::shared_ptr<X11Connection> m_connection;
    QKeySequence m_grabbed;
    std::vector<xcb_keycode_t> m_keycodes;
    uint16_t m_modifiers = 0;
    uint16_t m_lockMask = 0;
    std::vector<uint16_t> m_lockVariants;
    xcb_timestamp_t m_releaseTime = 0;
    xcb_keycode_t m_releaseKey = 0;
};
