/*
 * Converts a session between the auth service's JSON and AuthSession. fromJson fills every field
 * before it checks anything, then answers nothing when either token or the user is missing. toJson
 * writes all six keys back, so a stored session reads again with its saved expiry instead of one
 * counted from the time it is loaded.
 */
#include "AuthSession.h"

std::optional<AuthSession> AuthSession::fromJson(const QJsonObject& json, qint64 nowSeconds)
{
    AuthSession s;
    s.accessToken = json.value(QStringLiteral("access_token")).toString();
    s.refreshToken = json.value(QStringLiteral("refresh_token")).toString();
    // A session without "token_type" reads as "bearer".
    s.tokenType = json.value(QStringLiteral("token_type")).toString(QStringLiteral("bearer"));
    s.expiresIn = json.value(QStringLiteral("expires_in")).toInteger(0);
    // Example: "expires_in" 3600 read at nowSeconds 1000 without "expires_at" gives expiresAt
    // 4600; a present "expires_at" wins even when it disagrees with "expires_in".
    s.expiresAt = json.contains(QStringLiteral("expires_at")) ? json.value(QStringLiteral("expires_at")).toInteger(0)
                                                              : nowSeconds + s.expiresIn;
    const std::optional<AuthUser> user = AuthUser::fromJson(json.value(QStringLiteral("user")).toObject());
    if (s.accessToken.isEmpty() || s.refreshToken.isEmpty() || !user)
        return std::nullopt;
    s.user = *user;
    return s;
}

QJsonObject AuthSession::toJson() const
{
    return {{QStringLiteral("access_token"), accessToken}, {QStringLiteral("token_type"), tokenType},
        {QStringLiteral("expires_in"), expiresIn}, {QStringLiteral("expires_at"), expiresAt},
        {QStringLiteral("refresh_token"), refreshToken}, {QStringLiteral("user"), user.toJson()}};
}
