/*
 * Joins the base and the path with exactly one slash by stripping any trailing slashes from the
 * base; an endpoint counts as configured only with both a URL and a key.
 */
#include "BackendEndpoint.h"

bool BackendEndpoint::isConfigured() const
{
    return !baseURL.isEmpty() && !anonKey.isEmpty();
}

QUrl BackendEndpoint::projectURL(const QString& path) const
{
    QString base = baseURL.toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QLatin1Char('/') + path);
}

QUrl BackendEndpoint::functionURL(const QString& name) const
{
    return projectURL(QStringLiteral("functions/v1/") + name);
}
