#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwlr_data_control_manager_v1;
struct zwlr_foreign_toplevel_manager_v1;
class QSocketNotifier;

// Our own connection to the Wayland compositor, shared by the virtual keyboard, the clipboard and
// the window tracker. Qt's windows may be X11 clients through XWayland, and even a Qt on Wayland
// would not let us bind the wlroots globals on its connection. Events are read on the main thread
// when the socket has data; requests go out before the event loop sleeps.
class WaylandConnection : public QObject {
    Q_OBJECT

public:
    // Null when no compositor answers at `display` (WAYLAND_DISPLAY when empty) or it does not
    // list its globals in time.
    static std::shared_ptr<WaylandConnection> open(const QString& display = {});
    ~WaylandConnection() override;

    wl_display* display() const { return m_display; }
    // The first seat the compositor offers; null when it offers none.
    wl_seat* seat() const { return m_seat; }
    // Null when the compositor does not offer the protocol.
    zwp_virtual_keyboard_manager_v1* virtualKeyboardManager() const { return m_virtualKeyboardManager; }
    zwlr_data_control_manager_v1* dataControlManager() const { return m_dataControlManager; }
    uint32_t dataControlVersion() const { return m_dataControlVersion; }
    bool offersToplevelManager() const { return m_toplevelManagerName != 0; }
    // A new binding, owned by the caller: the compositor lists every toplevel right after the
    // bind, so the caller adds its listener before the next dispatch.
    zwlr_foreign_toplevel_manager_v1* bindToplevelManager();

    // False once the compositor went away or closed the connection over an error.
    bool isAlive() const;
    void flush();
    // Waits until the compositor has answered everything sent so far, at most `limit`; only at
    // launch, while the services learn the first state. False on timeout or a lost connection.
    bool roundtrip(std::chrono::milliseconds limit);

signals:
    void lost();

private:
    explicit WaylandConnection(wl_display* display);
    void dispatch(bool readSocket);
    void checkAlive();

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    zwp_virtual_keyboard_manager_v1* m_virtualKeyboardManager = nullptr;
    zwlr_data_control_manager_v1* m_dataControlManager = nullptr;
    uint32_t m_dataControlVersion = 0;
    uint32_t m_toplevelManagerName = 0;
    uint32_t m_toplevelManagerVersion = 0;
    QSocketNotifier* m_notifier = nullptr;
    bool m_lost = false;
};
