/*
 * Follows the compositor's foreign-toplevel list to know which window is active. The manager
 * listener creates a Toplevel record for each announced handle. Each handle's listener gathers
 * title, app id and activation state into pending fields. On the handle's done event, committed()
 * makes them current, updates the single activated identifier, and signals a window that has just
 * become active. closed() forgets the record and its handle. Windows are named by a number
 * assigned here, and frontmostApplication(), exists() and isActivated() search the records by that
 * number.
 */
#include "app/platform/wayland/WlrToplevelTracker.h"

#include "app/platform/wayland/WaylandConnection.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include <wayland-client.h>

#include <algorithm>

// Properties arrive one by one and hold from `done` on.
struct WlrToplevelTracker::Toplevel {
    WlrToplevelTracker* tracker = nullptr;
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    // Assigned from m_nextIdentifier, which starts at 1, so 0 can stand for no window.
    quint64 identifier = 0;
    QString title;
    QString appId;
    bool activated = false;
    // Event values wait here until done and are not cleared afterwards, so a property the
    // compositor does not resend keeps its last value.
    QString pendingTitle;
    QString pendingAppId;
    bool pendingActivated = false;
};

std::unique_ptr<WlrToplevelTracker> WlrToplevelTracker::create(std::shared_ptr<WaylandConnection> connection)
{
    if (!connection->offersToplevelManager())
        return nullptr;
    return std::unique_ptr<WlrToplevelTracker>(new WlrToplevelTracker(std::move(connection)));
}

WlrToplevelTracker::WlrToplevelTracker(std::shared_ptr<WaylandConnection> connection)
    : m_connection(std::move(connection))
    , m_manager(m_connection->bindToplevelManager())
{
    // The second event, finished, is ignored.
    static constexpr zwlr_foreign_toplevel_manager_v1_listener managerListener {
        [](void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
            static_cast<WlrToplevelTracker*>(data)->added(handle);
        },
        [](void*, zwlr_foreign_toplevel_manager_v1*) {},
    };
    // The tracker itself is the listener's data, so it must outlive the manager proxy; the
    // destructor destroys that proxy.
    zwlr_foreign_toplevel_manager_v1_add_listener(m_manager, &managerListener, this);

    const QString desktopFile = QGuiApplication::desktopFileName();
    // A desktop file name such as foo.desktop contributes foo, since chopped(8) drops the suffix;
    // the application name and the executable's file name are added too.
    m_ownAppIds << (desktopFile.endsWith(QLatin1String(".desktop")) ? desktopFile.chopped(8) : desktopFile)
                << QCoreApplication::applicationName() << QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Empty names are dropped, for instance when no desktop file name is set.
    m_ownAppIds.removeAll(QString());
}

WlrToplevelTracker::~WlrToplevelTracker()
{
    // Handle proxies go before the manager; the final flush sends these requests without waiting
    // for the event loop.
    for (const auto& toplevel : m_toplevels)
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    // The protocol has no destructor: stop the list, then forget the proxy.
    zwlr_foreign_toplevel_manager_v1_stop(m_manager);
    zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
    m_connection->flush();
}

void WlrToplevelTracker::added(zwlr_foreign_toplevel_handle_v1* handle)
{
    static constexpr zwlr_foreign_toplevel_handle_v1_listener handleListener {
        // title
        [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
            static_cast<Toplevel*>(data)->pendingTitle = QString::fromUtf8(title);
        },
        // app_id
        [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
            static_cast<Toplevel*>(data)->pendingAppId = QString::fromUtf8(appId);
        },
        // output_enter, output_leave
        [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
        [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
        // state
        [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
            // The state array holds 32-bit enum values and its size is counted in bytes, hence the
            // division.
            const auto* begin = static_cast<const uint32_t*>(states->data);
            const auto* end = begin + states->size / sizeof(uint32_t);
            static_cast<Toplevel*>(data)->pendingActivated
                = std::find(begin, end, uint32_t(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)) != end;
        },
        // done
        [](void* data, zwlr_foreign_toplevel_handle_v1*) {
            auto* toplevel = static_cast<Toplevel*>(data);
            // done is where the pending values take effect.
            toplevel->tracker->committed(*toplevel);
        },
        // closed
        [](void* data, zwlr_foreign_toplevel_handle_v1*) {
            auto* toplevel = static_cast<Toplevel*>(data);
            toplevel->tracker->closed(*toplevel);
        },
        // parent
        [](void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {},
    };
    // A null handle gets no record.
    if (handle == nullptr)
        return;
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->tracker = this;
    toplevel->handle = handle;
    // Identifiers only count up, so a closed window's number is never given to a later one.
    toplevel->identifier = m_nextIdentifier++;
    // The raw pointer remains valid as listener data while the record lives: moving the unique_ptr
    // into the vector does not move the Toplevel.
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &handleListener, toplevel.get());
    m_toplevels.push_back(std::move(toplevel));
}

void WlrToplevelTracker::committed(Toplevel& toplevel)
{
    toplevel.title = toplevel.pendingTitle;
    toplevel.appId = toplevel.pendingAppId;
    // Only a change from inactive to active emits, so a repeated done for a window that is already
    // active stays silent.
    const bool becameActive = toplevel.pendingActivated && !toplevel.activated;
    toplevel.activated = toplevel.pendingActivated;
    // Worked case: window 3 is active and window 5 takes the focus. If 5 commits first,
    // m_activated becomes 5, and 3's later inactive commit leaves it alone because it no longer
    // equals 3. If 3 commits first, m_activated briefly becomes 0, then 5.
    if (toplevel.activated)
        m_activated = toplevel.identifier;
    else if (m_activated == toplevel.identifier)
        m_activated = 0;
    if (becameActive)
        emit applicationActivated(applicationOf(toplevel));
}

void WlrToplevelTracker::closed(Toplevel& toplevel)
{
    if (m_activated == toplevel.identifier)
        m_activated = 0;
    // The handle is destroyed, then the record erased; the record is the listener's data, and the
    // closed callback returns right after this call.
    zwlr_foreign_toplevel_handle_v1_destroy(toplevel.handle);
    std::erase_if(m_toplevels, [&](const auto& entry) { return entry.get() == &toplevel; });
}

RunningApplication WlrToplevelTracker::applicationOf(const Toplevel& toplevel)
{
    RunningApplication application;
    // An empty app id leaves bundleIdentifier unset, so both the own-application check and the
    // paste chord choice see no app id.
    if (!toplevel.appId.isEmpty())
        application.bundleIdentifier = toplevel.appId;
    // windowIdentifier is this tracker's own number, not a value the compositor sends.
    application.windowIdentifier = toplevel.identifier;
    application.localizedName = toplevel.title;
    return application;
}

std::optional<RunningApplication> WlrToplevelTracker::frontmostApplication() const
{
    // m_activated is 0 when no window is active, which matches no record.
    for (const auto& toplevel : m_toplevels)
        if (toplevel->identifier == m_activated)
            return applicationOf(*toplevel);
    return std::nullopt;
}

bool WlrToplevelTracker::isThisApplication(const RunningApplication& application) const
{
    if (WindowTracker::isThisApplication(application))
        return true;
    // App ids are compared without regard to case.
    return application.bundleIdentifier && m_ownAppIds.contains(*application.bundleIdentifier, Qt::CaseInsensitive);
}

bool WlrToplevelTracker::exists(quint64 windowIdentifier) const
{
    return std::any_of(m_toplevels.begin(), m_toplevels.end(),
        [&](const auto& toplevel) { return toplevel->identifier == windowIdentifier; });
}

bool WlrToplevelTracker::isActivated(quint64 windowIdentifier) const
{
    // 0 never counts as active, even while m_activated is 0.
    return windowIdentifier != 0 && windowIdentifier == m_activated;
}

void WlrToplevelTracker::addOwnAppId(const QString& appId)
{
    // Appended as given, with no check for empty or duplicate names.
    m_ownAppIds << appId;
}
