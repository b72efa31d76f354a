#pragma once

#include "cloud/auth/AuthUser.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// A session of the auth service: {"access_token", "token_type", "expires_in", "expires_at",
// "refresh_token", "user"}; expires_at in seconds since 1970.
struct AuthSession {
    QString accessToken;
    QString tokenType;
    qint64 expiresIn = 0;
    qint64 expiresAt = 0;
    QString refreshToken;
    AuthUser user;

    // Nothing without an access token, a refresh token or a user. Without "expires_at" the
    // expiry is counted from now.
    static std::optional<AuthSession> fromJson(const QJsonObject& json, qint64 nowSeconds);
    QJsonObject toJson() const;

    bool expiresWithin(qint64 seconds, qint64 nowSeconds) const { return expiresAt - nowSeconds < seconds; }
};
