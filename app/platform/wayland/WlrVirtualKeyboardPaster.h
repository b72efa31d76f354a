#pragma once

#include "app/platform/Paster.h"
#include "app/platform/wayland/WlrKeymap.h"

#include <memory>

class Clipboard;
class WaylandConnection;
class WlrToplevelTracker;
struct zwp_virtual_keyboard_v1;

// Types the paste chord through a virtual keyboard of our own (wlroots compositors). The keyboard
// is made once at launch and kept: the compositor may drop the first key of a keyboard that has
// just appeared on a seat. Its keymap is ours, and its modifier state is its own, so neither the
// user's layout nor modifiers still held on the real keyboard change the chord.
class WlrVirtualKeyboardPaster : public Paster {
    Q_OBJECT

public:
    // Null when the compositor offers no virtual keyboard or no seat. `tracker` (may be null)
    // tells the active window, for the chord that fits it and to send nothing into our own.
    static std::unique_ptr<WlrVirtualKeyboardPaster> create(std::shared_ptr<WaylandConnection> connection,
        Clipboard& clipboard, const WlrToplevelTracker* tracker, QObject* parent = nullptr);
    ~WlrVirtualKeyboardPaster() override;

    bool isAllowed() const override;
    // Wayland leaves focus to the user: nothing is brought forward.
    void activate(const RunningApplication& application) override;
    bool isActive(const RunningApplication& application) const override;
    bool hasTerminated(const RunningApplication& application) const override;
    QCoro::Task<bool> sendPasteChord(std::optional<RunningApplication> target) override;

private:
    WlrVirtualKeyboardPaster(std::shared_ptr<WaylandConnection> connection, Clipboard& clipboard,
        const WlrToplevelTracker* tracker, WlrKeymap keymap, zwp_virtual_keyboard_v1* keyboard, QObject* parent);

    std::shared_ptr<WaylandConnection> m_connection;
    Clipboard& m_clipboard;
    const WlrToplevelTracker* m_tracker;
    WlrKeymap m_keymap;
    zwp_virtual_keyboard_v1* m_keyboard;
};
