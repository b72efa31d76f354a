/*
 * Builds auth errors from an error reply, a network failure or a plain kind, and turns each one
 * into an English message. fromReply reads the body loosely: a body that is not a JSON object just
 * leaves code and message empty.
 */
#include "AuthError.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Returns the first key holding a non-empty string or a number. An empty string falls through to
// the next key, so {"error": "", "code": 429} gives "429".
QString firstString(const QJsonObject& json, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (value.isString() && !value.toString().isEmpty())
            return value.toString();
        if (value.isDouble())
            return QString::number(value.toInteger());
    }
    return {};
}
} // namespace

AuthError AuthError::fromReply(int status, const QByteArray& body)
{
    const QJsonObject json = QJsonDocument::fromJson(body).object();
    AuthError e;
    e.kind = Kind::http;
    e.status = status;
    e.code = firstString(json, {"error_code", "error", "code"});
    e.message = firstString(json, {"msg", "error_description", "message"});
    return e;
}

AuthError AuthError::fromNetwork(NetworkError error)
{
    AuthError e;
    e.kind = Kind::network;
    e.network = error;
    return e;
}

AuthError AuthError::of(Kind kind, QString message)
{
    AuthError e;
    e.kind = kind;
    e.message = std::move(message);
    return e;
}

QString AuthError::description() const
{
    switch (kind) {
    case Kind::http:
        if (!message.isEmpty())
            return message;
        // This is used only when the body gave no message, for example a status 502 with a
        // non-JSON page.
        return QStringLiteral("The sign-in service answered with status %1.").arg(status);
    case Kind::network:
        return network ? network->description() : QStringLiteral("The request to the server failed.");
    case Kind::undecodable:
        return QStringLiteral("The sign-in service sent a reply that couldn't be read.");
    case Kind::notConfigured:
        return QStringLiteral("No sign-in service is configured.");
    case Kind::callback:
        return message.isEmpty() ? QStringLiteral("The sign-in was refused.") : message;
    case Kind::invalidCallback:
        return QStringLiteral("The sign-in page sent back an incomplete answer.");
    case Kind::noSignInInFlight:
        return QStringLiteral("No sign-in was waiting for this answer. Please start it again.");
    }
    // Reached only for a kind value outside the enum.
    return {};
}
