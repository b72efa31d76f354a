/*
 * Opens a private Wayland client connection and collects, in one timed roundtrip, the globals that
 * the clipboard, keyboard and window tracker need. The seat, virtual keyboard and data-control
 * managers are bound at once. Only the toplevel manager's name and version are remembered, so
 * bindToplevelManager() can make a fresh binding for each caller. After open(), a socket notifier
 * reads events whenever the fd is readable, and the dispatcher's aboutToBlock hook handles queued
 * events and flushes requests. checkAlive() notices any protocol or socket error, disables reading
 * and emits lost() once.
 */
#include "app/platform/wayland/WaylandConnection.h"

#include "kit/log/Log.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>

namespace {

// The newest versions whose messages our protocol files describe.
constexpr uint32_t seatVersion = 1;
constexpr uint32_t virtualKeyboardVersion = 1;
constexpr uint32_t dataControlVersion = 2;
constexpr uint32_t toplevelVersion = 3;

// Filled in by the registry listener during the first roundtrip.
struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* virtualKeyboard = nullptr;
    zwlr_data_control_manager_v1* dataControl = nullptr;
    uint32_t dataControlVersion = 0;
    uint32_t toplevelsName = 0;
    uint32_t toplevelsVersion = 0;
};

// Binds at the lower of the compositor's version and ours, so neither side sends messages the
// other lacks. For example, data control offered at version 3 is bound at 2.
template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t ours)
{
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, ours)));
}

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* globals = static_cast<Globals*>(data);
    // Only the first seat is bound; the null check ignores any later one.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
        globals->seat = bind<wl_seat>(registry, name, &wl_seat_interface, version, seatVersion);
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        globals->virtualKeyboard = bind<zwp_virtual_keyboard_manager_v1>(
            registry, name, &zwp_virtual_keyboard_manager_v1_interface, version, virtualKeyboardVersion);
    } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
        // Recorded so the clipboard can tell whether primary-selection requests exist at the bound
        // version.
        globals->dataControlVersion = std::min(version, dataControlVersion);
        globals->dataControl = bind<zwlr_data_control_manager_v1>(
            registry, name, &zwlr_data_control_manager_v1_interface, version, dataControlVersion);
    } else if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
        // Not bound here, because each binding makes the compositor list every toplevel, and that
        // burst belongs to the caller's listener.
        globals->toplevelsName = name;
        globals->toplevelsVersion = std::min(version, toplevelVersion);
    }
}

// A seat or manager going away at run time is rare (a seat unplugged); the services notice when
// their requests stop having an effect, as on a lost connection.
void onGlobalRemove(void*, wl_registry*, uint32_t) { }

// open() clears the registry's user data, so globals announced later arrive with null data and are
// ignored.
void onGlobalLater(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    if (data != nullptr)
        onGlobal(data, registry, name, interface, version);
}

constexpr wl_registry_listener registryListener {onGlobalLater, onGlobalRemove};

// Sets the bool that the sync callback was registered with; the roundtrip loop stops once it reads
// true.
void onCallbackDone(void* data, wl_callback*, uint32_t)
{
    *static_cast<bool*>(data) = true;
}

constexpr wl_callback_listener callbackListener {onCallbackDone};

} // namespace

std::shared_ptr<WaylandConnection> WaylandConnection::open(const QString& display)
{
    const QByteArray name = display.toLocal8Bit();
    // An empty name passes null, which makes libwayland use WAYLAND_DISPLAY.
    wl_display* connection = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
    if (connection == nullptr)
        return nullptr;
    // Built with new because the constructor is private and make_shared could not reach it.
    std::shared_ptr<WaylandConnection> result(new WaylandConnection(connection));
    // Lives on this stack frame only for the roundtrip; its contents are copied into the members
    // straight after.
    Globals globals;
    result->m_registry = wl_display_get_registry(connection);
    wl_registry_add_listener(result->m_registry, &registryListener, &globals);
    // The globals arrive in one burst; a compositor that does not answer in a second is not one
    // we can work with.
    const bool listed = result->roundtrip(std::chrono::milliseconds(1000));
    // Copied even when the roundtrip timed out, so the destructor of the discarded result still
    // releases whatever was bound.
    result->m_seat = globals.seat;
    result->m_virtualKeyboardManager = globals.virtualKeyboard;
    result->m_dataControlManager = globals.dataControl;
    result->m_dataControlVersion = globals.dataControlVersion;
    result->m_toplevelManagerName = globals.toplevelsName;
    result->m_toplevelManagerVersion = globals.toplevelsVersion;
    // Kept for later bindings; the listener's data would dangle, and later globals are of no
    // interest.
    wl_proxy_set_user_data(reinterpret_cast<wl_proxy*>(result->m_registry), nullptr);
    if (!listed) {
        qCInfo(lcMeravox) << "Wayland compositor did not list its globals";
        return nullptr;
    }
    return result;
}

// The notifier reacts to incoming data. The aboutToBlock hook dispatches events that are already
// queued and flushes requests the services have sent, so nothing waits unsent while Qt sleeps.
WaylandConnection::WaylandConnection(wl_display* display)
    : m_display(display)
{
    m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { dispatch(true); });
    // Without an event dispatcher there is no aboutToBlock signal to connect to.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { dispatch(false); });
}

// The proxies are destroyed before the final flush, so their destroy requests go out before the
// disconnect.
WaylandConnection::~WaylandConnection()
{
    if (m_dataControlManager != nullptr)
        zwlr_data_control_manager_v1_destroy(m_dataControlManager);
    if (m_virtualKeyboardManager != nullptr)
        zwp_virtual_keyboard_manager_v1_destroy(m_virtualKeyboardManager);
    if (m_seat != nullptr)
        wl_seat_destroy(m_seat);
    if (m_registry != nullptr)
        wl_registry_destroy(m_registry);
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

// A name of zero means the compositor never offered the protocol. Otherwise each call returns a
// new proxy at the version recorded in open().
zwlr_foreign_toplevel_manager_v1* WaylandConnection::bindToplevelManager()
{
    if (m_toplevelManagerName == 0 || m_registry == nullptr)
        return nullptr;
    return static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
        m_registry, m_toplevelManagerName, &zwlr_foreign_toplevel_manager_v1_interface, m_toplevelManagerVersion));
}

// Asking libwayland directly also catches an error raised since the last checkAlive(), before
// lost() has fired.
bool WaylandConnection::isAlive() const
{
    return !m_lost && wl_display_get_error(m_display) == 0;
}

void WaylandConnection::flush()
{
    if (m_lost)
        return;
    wl_display_flush(m_display);
    checkAlive();
}

// Follows libwayland's prepare, read or cancel sequence. prepare_read fails while queued events
// remain, so those are dispatched first. Once a read is prepared, it must be either completed or
// cancelled.
void WaylandConnection::dispatch(bool readSocket)
{
    if (m_lost)
        return;
    while (wl_display_prepare_read(m_display) != 0) {
        if (wl_display_dispatch_pending(m_display) < 0)
            break;
    }
    if (wl_display_get_error(m_display) == 0) {
        // Readable: read_events does not wait. Otherwise only what is already queued is handled.
        if (readSocket)
            wl_display_read_events(m_display);
        else
            wl_display_cancel_read(m_display);
        // Handles what was just read, then flushes any requests those handlers sent.
        wl_display_dispatch_pending(m_display);
        wl_display_flush(m_display);
    }
    checkAlive();
}

// wl_display_get_error returns an errno value, which strerror turns into text; a protocol error
// shows as EPROTO.
void WaylandConnection::checkAlive()
{
    if (m_lost)
        return;
    const int error = wl_display_get_error(m_display);
    if (error == 0)
        return;
    m_lost = true;
    // Stops a dead fd from firing activated again and again.
    m_notifier->setEnabled(false);
    qCInfo(lcMeravox).noquote()
        << QStringLiteral("Wayland connection lost: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
    emit lost();
}

// Sends a sync request and pumps events by hand until its done callback fires, the deadline passes
// or an error occurs. It does not depend on a running Qt event loop.
bool WaylandConnection::roundtrip(std::chrono::milliseconds limit)
{
    if (!isAlive())
        return false;
    bool done = false;
    wl_callback* callback = wl_display_sync(m_display);
    wl_callback_add_listener(callback, &callbackListener, &done);
    const QDeadlineTimer deadline(limit);
    bool failed = false;
    while (!done && !failed) {
        // Queued events must be dispatched before a read can be prepared; a dispatch error ends
        // the loop with done still false.
        if (wl_display_prepare_read(m_display) != 0) {
            failed = wl_display_dispatch_pending(m_display) < 0;
            continue;
        }
        wl_display_flush(m_display);
        pollfd fd {wl_display_get_fd(m_display), POLLIN, 0};
        int ready = 0;
        // Retries after a signal with the time left. For example, a 1000 ms limit interrupted at
        // 400 ms polls for about 600 ms more.
        do
            ready = poll(&fd, 1, static_cast<int>(deadline.remainingTime()));
        while (ready < 0 && errno == EINTR);
        // On timeout or a poll failure, the prepared read is cancelled as libwayland requires, and
        // done stays false.
        if (ready <= 0) {
            wl_display_cancel_read(m_display);
            break;
        }
        failed = wl_display_read_events(m_display) < 0 || wl_display_dispatch_pending(m_display) < 0;
    }
    // Without its listener a late answer is simply dropped.
    wl_callback_destroy(callback);
    // Lets a failure found here emit lost() like any other.
    checkAlive();
    return done;
}
