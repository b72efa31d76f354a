/*
 * Runs one update check: takes the feed URL and public key from build defaults and settings,
 * downloads the feed and then its ".sig" sibling under one shared deadline, verifies the signature
 * over the feed's exact bytes, and only then parses the feed and picks the newest releases against
 * the running version. Both downloads go through fetch(), and the QDeadlineTimer made in run()
 * bounds the whole check rather than each request.
 */
#include "app/updates/UpdateCheck.h"

#include "app/updates/FeedSignature.h"
#include "app/updates/UpdateFeed.h"
#include "cloud/Backend.h"
#include "kit/log/Log.h"
#include "kit/store/BackendConfiguration.h"
#include "kit/store/SharedStore.h"

#include <QCoroNetworkReply>
#include <QDeadlineTimer>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace UpdateCheck {

namespace {

struct Fetched {
    int status = 0;
    QByteArray body;
};

// GET within the deadline; a body above the feed's size limit is cut off and reported as such.
QCoro::Task<Result<Fetched, UpdateError>> fetch(QUrl url, QDeadlineTimer deadline)
{
    QNetworkRequest request = Backend::request(url, 1);
    // Zero turns off Qt's own transfer timeout, so only the timer below ends a slow request; the
    // redirect policy refuses a redirect from https to http.
    request.setTransferTimeout(0);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // deleteLater runs on every exit, the early co_returns included.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        Backend::network().get(request), [](QNetworkReply* r) { r->deleteLater(); });
    QNetworkReply* r = reply.get();

    // Shared flags tell the coroutine why the reply was aborted, since abort() alone looks like
    // any other failure.
    auto timedOut = std::make_shared<bool>(false);
    auto tooLarge = std::make_shared<bool>(false);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, r, [r, timedOut] {
        *timedOut = true;
        r->abort();
    });
    QObject::connect(r, &QNetworkReply::downloadProgress, r, [r, tooLarge](qint64 received, qint64) {
        if (received > UpdateFeed::maximumBytes) {
            *tooLarge = true;
            r->abort();
        }
    });
    // A deadline already passed gives 0, so the timer fires at once and the request is aborted.
    timer.start(std::max<qint64>(deadline.remainingTime(), 0));
    if (!r->isFinished())
        co_await r;
    timer.stop();

    if (*tooLarge)
        co_return UpdateError {UpdateError::Kind::malformedFeed};
    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Reply error codes below 200 are connection and proxy failures; HTTP error responses still
    // carry a status, which run() judges itself.
    const bool transport = r->error() != QNetworkReply::NoError && int(r->error()) < 200;
    if (*timedOut || transport || !status.isValid()) {
        UpdateError error {UpdateError::Kind::network};
        error.network = NetworkError::fromReply(*r, *timedOut);
        co_return error;
    }
    co_return Fetched {status.toInt(), r->readAll()};
}

void logIgnored(const QUrl& feed, const QString& why)
{
    qCInfo(lcMeravox).noquote() << QStringLiteral("update feed %1 ignored: %2").arg(feed.toDisplayString(), why);
}

} // namespace

AppVersion currentVersion()
{
    // A build version that does not parse falls back to "0", which always parses.
    return AppVersion::parse(QStringLiteral(MERAVOX_VERSION)).value_or(*AppVersion::parse(QStringLiteral("0")));
}

Source configuredSource()
{
    Source source {
        QUrl(QStringLiteral(MERAVOX_DEFAULT_UPDATE_FEED_URL)), QByteArray(MERAVOX_DEFAULT_UPDATE_PUBLIC_KEY)};
    // An unacceptable default is blanked, which run() reports as notConfigured.
    if (!BackendConfiguration::isAcceptableURL(source.feedURL))
        source.feedURL = QUrl();
    SettingsStore& store = SharedStore::store();
    if (const auto configured = store.stringValue(SharedStore::Key::updateFeedURL.key());
        configured && !configured->trimmed().isEmpty()) {
        const QUrl url(configured->trimmed());
        if (BackendConfiguration::isAcceptableURL(url)) {
            source.feedURL = url;
        } else {
            // Logs a rejected setting once until a different value is rejected; the mutex guards
            // the statics across concurrent callers.
            static QMutex logMutex;
            static QString lastRejected;
            QMutexLocker guard(&logMutex);
            if (lastRejected != *configured) {
                lastRejected = *configured;
                qCWarning(lcMeravox).noquote()
                    << QStringLiteral("ignoring %1 \"%2\": only https:// or loopback http:// addresses are accepted")
                           .arg(SharedStore::Key::updateFeedURL.key(), *configured);
            }
        }
    }
    if (const auto key = store.stringValue(SharedStore::Key::updatePublicKey.key()); key && !key->trimmed().isEmpty())
        source.publicKey = key->trimmed().toLatin1();
    return source;
}

QUrl signatureURL(const QUrl& feedURL)
{
    QUrl url = feedURL;
    url.setPath(feedURL.path() + QStringLiteral(".sig"));
    return url;
}

QCoro::Task<Result<UpdateCheckResult, UpdateError>> run(
    Source source, AppVersion current, std::chrono::milliseconds timeout)
{
    // Either part missing stops the check before any network use.
    if (source.feedURL.isEmpty() || source.publicKey.isEmpty())
        co_return UpdateError {UpdateError::Kind::notConfigured};
    const auto publicKey = FeedSignature::decodePublicKey(source.publicKey);
    if (!publicKey)
        co_return UpdateError {UpdateError::Kind::badPublicKey};
    const QDeadlineTimer deadline(timeout);

    auto feed = co_await fetch(source.feedURL, deadline);
    if (!feed)
        co_return feed.error();
    if (feed->status != 200) {
        UpdateError error {UpdateError::Kind::httpStatus};
        error.status = feed->status;
        co_return error;
    }
    // The signature is fetched only after the feed answered 200, within what is left of the same
    // deadline.
    auto signature = co_await fetch(signatureURL(source.feedURL), deadline);
    if (!signature)
        co_return signature.error();
    // 404 or 410 means the feed is unsigned; any other non-200 status is reported as an HTTP
    // error.
    if (signature->status == 404 || signature->status == 410) {
        logIgnored(source.feedURL, QStringLiteral("no signature"));
        co_return UpdateError {UpdateError::Kind::unsigned_};
    }
    if (signature->status != 200) {
        UpdateError error {UpdateError::Kind::httpStatus};
        error.status = signature->status;
        co_return error;
    }
    // Verification comes before parsing, so bytes without a valid signature never reach
    // UpdateFeed::parse.
    if (!FeedSignature::verify(feed->body, signature->body, *publicKey)) {
        logIgnored(source.feedURL, QStringLiteral("bad signature"));
        co_return UpdateError {UpdateError::Kind::badSignature};
    }
    auto releases = UpdateFeed::parse(feed->body);
    if (!releases)
        co_return releases.error();
    UpdateCheckResult result {current, UpdateFeed::newest(*releases, current),
        UpdateFeed::newestAbove(*releases, current), QDateTime::currentDateTimeUtc()};
    co_return result;
}

} // namespace UpdateCheck
