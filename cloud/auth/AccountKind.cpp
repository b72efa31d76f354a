/*
 * Maps provider names to account kinds and kinds back to names; the comparison is exact, so
 * "Apple" becomes other with that text.
 */
#include "AccountKind.h"

AccountKind AccountKind::fromProvider(const QString& provider)
{
    if (provider == QStringLiteral("apple"))
        return apple();
    if (provider == QStringLiteral("google"))
        return google();
    return fromOther(provider);
}

QString AccountKind::name() const
{
    switch (type) {
    case Type::anonymous:
        return QStringLiteral("anonymous");
    case Type::apple:
        return QStringLiteral("apple");
    case Type::google:
        return QStringLiteral("google");
    case Type::other:
        break;
    }
    return other;
}
