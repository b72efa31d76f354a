#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The auth service's user: {"id", "email", "is_anonymous", "user_metadata", "identities"}.
struct AuthUser {
    QString id;
    std::optional<QString> email;
    bool isAnonymous = false;
    QJsonObject metadata;
    // Each identity's provider, in the service's order.
    QStringList identityProviders;

    // Nothing without an id.
    static std::optional<AuthUser> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};
