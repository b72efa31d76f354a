/*
 * Sends xdg-desktop-portal method calls and turns the Response signal that later answers each one
 * into a PortalResponse. request picks a fresh handle_token and sets up a PortalResponseListener
 * on the path that token predicts. It then sends the call, adds the path the reply names, and
 * waits for the listener's answer or the timeout. Call errors become absent or failed; response
 * codes 0, 1 and 2 become success, cancelled and ended, and any other code becomes failed.
 */
#include "app/platform/wayland/portal/PortalRequest.h"

#include "app/platform/wayland/portal/PortalResponseListener.h"

#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <optional>

namespace {

// Errors saying the portal service, interface, method or object does not exist at all, as opposed
// to a call that reached the portal and failed there.
bool meansAbsent(const QDBusError& error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownObject:
        return true;
    default:
        // Older dbus implementations name it without a QDBusError kind of its own.
        return error.name() == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface");
    }
}

// Outside the coroutine: GCC 12 miscompiles braced lists of Qt types in coroutine bodies.
PortalResponse answer(PortalResponse::Outcome outcome, const QVariantMap& results, const QString& detail)
{
    PortalResponse response;
    response.outcome = outcome;
    response.results = results;
    response.detail = detail;
    return response;
}

} // namespace

namespace Portal {

QString newToken()
{
    // Shared by every caller and thread; the atomic increment keeps two tokens from getting the
    // same number, and the first one ends in 1.
    static std::atomic<int> counter {0};
    return QStringLiteral("meravox%1").arg(++counter);
}

// Builds the path the way the portal does: bus ":1.42", kind "request" and token "t7" give
// "/org/freedesktop/portal/desktop/request/1_42/t7".
QString handlePath(const QDBusConnection& bus, const QString& kind, const QString& token)
{
    // ":1.42" becomes "1_42".
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("%1/%2/%3/%4").arg(objectPath, kind, sender, token);
}

QCoro::Task<PortalResponse> request(QDBusConnection bus, QString interface, QString method, QVariantList arguments,
    QVariantMap options, int responseTimeoutMs)
{
    const QString token = newToken();
    // Replaces any handle_token the caller put in options, so the listener's path and the portal's
    // agree.
    options.insert(QStringLiteral("handle_token"), token);
    // Listening before the call: the answer may come before the call's own reply is read.
    auto listener = std::make_unique<PortalResponseListener>(bus, handlePath(bus, QStringLiteral("request"), token));

    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interface, method);
    call.setArguments(arguments << options);
    const QDBusMessage reply = co_await bus.asyncCall(call);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError error(reply);
        co_return answer(meansAbsent(error) ? PortalResponse::Outcome::absent : PortalResponse::Outcome::failed,
            QVariantMap(), QStringLiteral("%1: %2").arg(error.name(), error.message()));
    }
    // Portals before 0.9 chose the request path themselves.
    if (!reply.arguments().isEmpty())
        listener->listenOn(reply.arguments().constFirst().value<QDBusObjectPath>().path());

    if (!listener->answer())
        co_await qCoro(listener.get(), &PortalResponseListener::answered,
            std::chrono::milliseconds(responseTimeoutMs < 0 ? -1 : responseTimeoutMs));
    if (!listener->answer())
        co_return answer(PortalResponse::Outcome::failed, QVariantMap(), QStringLiteral("no answer from the portal"));
    const auto& [code, results] = *listener->answer();
    switch (code) {
    case 0:
        co_return answer(PortalResponse::Outcome::success, results, QString());
    case 1:
        co_return answer(PortalResponse::Outcome::cancelled, results, QStringLiteral("response 1"));
    case 2:
        co_return answer(PortalResponse::Outcome::ended, results, QStringLiteral("response 2"));
    // Includes code 3, which the listener reports when the portal service leaves the bus.
    default:
        co_return answer(PortalResponse::Outcome::failed, results, QStringLiteral("the portal left the bus"));
    }
}

void closeSession(QDBusConnection bus, const QString& path)
{
    // An empty path means no session was ever handed back, so there is nothing to close.
    if (path.isEmpty())
        return;
    bus.asyncCall(QDBusMessage::createMethodCall(service, path, sessionInterface, QStringLiteral("Close")));
}

QString textOf(const QVariant& value)
{
    // Only a value whose type is exactly QDBusObjectPath is read as a path; anything else goes
    // through toString, which gives an empty string for types it cannot convert.
    if (value.canConvert<QDBusObjectPath>() && value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace Portal
