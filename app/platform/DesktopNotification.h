#pragma once

#include <QDBusConnection>
#include <QString>

// A notification through the desktop's notification service (org.freedesktop.Notifications).
// Nothing waits for it; where no service runs, nothing is shown and the caller's other signs
// (a status line) remain.
namespace DesktopNotification {

void show(const QString& summary, const QString& body, QDBusConnection bus = QDBusConnection::sessionBus());

} // namespace DesktopNotification
