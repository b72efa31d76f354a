/*
 * Converts the auth service's user object to AuthUser and back; only the id is required. Email
 * stays absent unless it is a JSON string, so toJson then leaves the key out instead of writing an
 * empty one, and identity providers keep their order both ways.
 */
#include "AuthUser.h"

#include <QJsonArray>

std::optional<AuthUser> AuthUser::fromJson(const QJsonObject& json)
{
    AuthUser user;
    user.id = json.value(QStringLiteral("id")).toString();
    if (user.id.isEmpty())
        return std::nullopt;
    // A null or non-string email leaves the optional empty, not an empty string.
    if (const QJsonValue email = json.value(QStringLiteral("email")); email.isString())
        user.email = email.toString();
    user.isAnonymous = json.value(QStringLiteral("is_anonymous")).toBool(false);
    user.metadata = json.value(QStringLiteral("user_metadata")).toObject();
    // An identity without "provider" adds an empty string, so the list keeps one entry per
    // identity.
    for (const QJsonValue& identity : json.value(QStringLiteral("identities")).toArray())
        user.identityProviders << identity.toObject().value(QStringLiteral("provider")).toString();
    return user;
}

QJsonObject AuthUser::toJson() const
{
    QJsonArray identities;
    for (const QString& provider : identityProviders)
        identities.append(QJsonObject {{QStringLiteral("provider"), provider}});
    QJsonObject json {{QStringLiteral("id"), id}, {QStringLiteral("is_anonymous"), isAnonymous},
        {QStringLiteral("user_metadata"), metadata}, {QStringLiteral("identities"), identities}};
    if (email)
        json.insert(QStringLiteral("email"), *email);
    return json;
}
