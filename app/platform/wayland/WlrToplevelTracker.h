#pragma once

#include "app/platform/WindowTracker.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class WaylandConnection;
struct zwlr_foreign_toplevel_handle_v1;
struct zwlr_foreign_toplevel_manager_v1;

// The active window on wlroots compositors, from the foreign-toplevel list task bars use: the
// activated toplevel's app id stands for the application (Wayland tells no process id). X11
// windows through XWayland appear with their WM_CLASS class as app id. No pointer presses: a
// Wayland client sees none outside its own surfaces.
class WlrToplevelTracker : public WindowTracker {
    Q_OBJECT

public:
    // Null when the compositor does not offer the foreign-toplevel list.
    static std::unique_ptr<WlrToplevelTracker> create(std::shared_ptr<WaylandConnection> connection);
    ~WlrToplevelTracker() override;

    std::optional<RunningApplication> frontmostApplication() const override;
    // By app id: the names our own windows carry (desktop file, application and program name).
    bool isThisApplication(const RunningApplication& application) const override;

    bool exists(quint64 windowIdentifier) const;
    bool isActivated(quint64 windowIdentifier) const;

    // Ours go by these app ids besides the ones Qt derives; for tests that run in another program.
    void addOwnAppId(const QString& appId);

private:
    struct Toplevel;

    explicit WlrToplevelTracker(std::shared_ptr<WaylandConnection> connection);
    static RunningApplication applicationOf(const Toplevel& toplevel);
    void added(zwlr_foreign_toplevel_handle_v1* handle);
    void committed(Toplevel& toplevel);
    void closed(Toplevel& toplevel);

    std::shared_ptr<WaylandConnection> m_connection;
    zwlr_foreign_toplevel_manager_v1* m_manager;
    std::vector<std::unique_ptr<Toplevel>> m_toplevels;
    QStringList m_ownAppIds;
    quint64 m_nextIdentifier = 1;
    // The activated toplevel last seen (several may claim it briefly while the focus moves).
    quint64 m_activated = 0;
};
