#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// xdg-desktop-portal methods answer through a Request object: the call returns at once, the
// result comes later as its Response signal.
struct PortalResponse {
    enum class Outcome {
        success,
        // The user said no (response 1).
        cancelled,
        // The portal ended the interaction otherwise (response 2): on these desktops it is how a
        // backend without the interface answers.
        ended,
        // No portal on the bus, or it lacks the interface or the method.
        absent,
        // The call failed or the portal left the bus while we waited.
        failed,
    };

    Outcome outcome = Outcome::failed;
    QVariantMap results;
    // For the log.
    QString detail;
};

namespace Portal {

inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// A token unique within this process, usable as handle_token and session_handle_token.
QString newToken();
// Where the portal puts the object for `token` of this connection (`kind` "request" or "session").
QString handlePath(const QDBusConnection& bus, const QString& kind, const QString& token);

// Calls `method` of `interface` with `arguments` followed by `options` (a{sv}), to which it adds
// a handle_token, and waits for the Response. It listens on the request path before calling, so
// a quick answer is not missed. `responseTimeoutMs` < 0 waits as long as the user takes (a
// consent dialog); the portal leaving the bus always ends the wait.
QCoro::Task<PortalResponse> request(QDBusConnection bus, QString interface, QString method, QVariantList arguments,
    QVariantMap options, int responseTimeoutMs = 30000);

// Tells the portal the session at `path` is over; fire and forget.
void closeSession(QDBusConnection bus, const QString& path);

// A results value as text, whether the portal sent it as a string or an object path.
QString textOf(const QVariant& value);

} // namespace Portal
