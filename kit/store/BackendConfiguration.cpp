/*
 * Decides which backend the program talks to: load() pairs the stored URL and anonymous key with
 * the build's compiled-in defaults, and isAcceptableURL() screens both the stored and the default
 * address. A rejected stored URL falls back to the default, and a rejected default gives an empty
 * URL, which isConfigured() reads as no backend.
 */
#include "kit/store/BackendConfiguration.h"

#include "kit/log/Log.h"
#include "kit/store/SharedStore.h"

#include <QMutex>

#include <algorithm>

#ifndef MERAVOX_DEFAULT_BACKEND_URL
#define MERAVOX_DEFAULT_BACKEND_URL ""
#endif
#ifndef MERAVOX_DEFAULT_BACKEND_ANON_KEY
#define MERAVOX_DEFAULT_BACKEND_ANON_KEY ""
#endif

namespace {

QUrl configuredBackendURL()
{
    // Shared by every caller, so a rejected value is warned about once and not on every load().
    // The comparison uses the untrimmed text, so values that differ only in spaces each get a
    // warning.
    static QMutex logMutex;
    static QString lastRejected;
    const QString configured = SharedStore::value(SharedStore::Key::backendURL);
    if (!configured.trimmed().isEmpty()) {
        const QUrl url(configured.trimmed());
        if (BackendConfiguration::isAcceptableURL(url))
            return url;
        QMutexLocker guard(&logMutex);
        if (lastRejected != configured) {
            lastRejected = configured;
            qCWarning(lcMeravox).noquote()
                << QStringLiteral("ignoring %1 \"%2\": only https:// or loopback http:// addresses are accepted")
                       .arg(SharedStore::Key::backendURL.key(), Log::redactedUrl(configured));
        }
    }
    const QUrl fallback(QStringLiteral(MERAVOX_DEFAULT_BACKEND_URL));
    return BackendConfiguration::isAcceptableURL(fallback) ? fallback : QUrl();
}

QString configuredAnonKey()
{
    // An empty stored key falls back to the build's key; unlike the URL, the key is not trimmed
    // first.
    if (const QString configured = SharedStore::value(SharedStore::Key::backendAnonKey); !configured.isEmpty())
        return configured;
    return QStringLiteral(MERAVOX_DEFAULT_BACKEND_ANON_KEY);
}

} // namespace

BackendConfiguration BackendConfiguration::load()
{
    return {configuredBackendURL(), configuredAnonKey()};
}

bool BackendConfiguration::isAcceptableURL(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return true;
    if (scheme != QStringLiteral("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QStringLiteral("localhost") || host == QStringLiteral("::1"))
        return true;
    const QStringList octets = host.split(QLatin1Char('.'));
    if (octets.size() != 4 || octets.first() != QStringLiteral("127"))
        return false;
    return std::all_of(octets.begin(), octets.end(), [](const QString& o) {
        bool ok = false;
        const int n = o.toInt(&ok);
        return ok && n >= 0 && n <= 255;
    });
}
