#pragma once

#include <QString>
#include <QUrl>

// Desktop notifications for the update service (org.freedesktop.Notifications on the session
// bus), sent without waiting for an answer. A notification with a page gets a "Download" action
// that opens the page in the browser.
namespace UpdateNotification {

void show(const QString& title, const QString& body, const QUrl& page);

} // namespace UpdateNotification
