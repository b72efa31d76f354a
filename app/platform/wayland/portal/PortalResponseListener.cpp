/*
 * Stores the first Response heard on any of its request paths, or a made-up code 3 when the portal
 * service leaves the bus, and emits answered for it once.
 */
#include "app/platform/wayland/portal/PortalResponseListener.h"

#include "app/platform/wayland/portal/PortalRequest.h"

#include <QDBusServiceWatcher>

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

} // namespace

PortalResponseListener::PortalResponseListener(QDBusConnection bus, const QString& path)
    : m_bus(std::move(bus))
{
    listenOn(path);
    auto* watcher = new QDBusServiceWatcher(Portal::service, m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
    // 3 lies outside the portal's 0–2 codes, so request maps it to failed.
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { onResponse(3, QVariantMap()); });
}

PortalResponseListener::~PortalResponseListener()
{
    for (const QString& path : std::as_const(m_paths))
        m_bus.disconnect(Portal::service, path, requestInterface, QStringLiteral("Response"), this,
            SLOT(onResponse(uint, QVariantMap)));
}

void PortalResponseListener::listenOn(const QString& path)
{
    if (m_paths.contains(path))
        return;
    m_paths << path;
    m_bus.connect(
        Portal::service, path, requestInterface, QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
}

void PortalResponseListener::onResponse(uint response, const QVariantMap& results)
{
    // Later responses, including a departure from the bus after a real answer, are ignored, so
    // answered fires at most once.
    if (m_answer)
        return;
    m_answer = Answer {response, results};
    emit answered();
}
