#pragma once

#include <QMetaType>
#include <QString>

// Who the backend sees: an anonymous user, or an account signed in through a provider.
struct AccountKind {
    enum class Type { anonymous, apple, google, other };

    Type type = Type::anonymous;
    // The provider's name (or the email) for `other`.
    QString other;

    static AccountKind anonymous() { return {}; }
    static AccountKind apple() { return {Type::apple, {}}; }
    static AccountKind google() { return {Type::google, {}}; }
    static AccountKind fromOther(const QString& name) { return {Type::other, name}; }
    // "apple" and "google" name their kinds; any other provider is `other`.
    static AccountKind fromProvider(const QString& provider);

    bool isAnonymous() const { return type == Type::anonymous; }
    // "anonymous", "apple", "google", or the other name.
    QString name() const;

    friend bool operator==(const AccountKind&, const AccountKind&) = default;
};

Q_DECLARE_METATYPE(AccountKind)
