#include "Backend.h"

#include "RetryPolicy.h"
#include "kit/store/BackendConfiguration.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <memory>

namespace Backend {

BackendEndpoint endpoint()
{
    const BackendConfiguration configuration = BackendConfiguration::load();
    return {configuration.url, configuration.anonKey};
}

bool isConfigured()
{
    return endpoint().isConfigured();
}

QString anonKey()
{
    return BackendConfiguration::load().anonKey;
}

QUrl projectURL(const QString& path)
{
    return endpoint().projectURL(path);
}

QUrl functionURL(const QString& name)
{
    return endpoint().functionURL(name);
}

QNetworkAccessManager& network()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QNetworkRequest request(const QUrl& url, double timeoutSeconds)
{
    QNetworkRequest r(url);
    r.setTransferTimeout(int(std::lround(std::max(timeoutSeconds, 0.001) * 1000)));
    r.setAttribute(deadlineAttribute, RetryPolicy::overallDeadline(timeoutSeconds));
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Bodies as sent: Qt's brotli decoding cut a 4 MiB + 1 reply to exactly 4 MiB and reported
    // success, and progress counts compressed bytes, so the size limit could never see the excess.
    // Our replies are small JSON; compression saves little.
    r.setRawHeader("Accept-Encoding", "identity");
    return r;
}

QCoro::Task<Result<BackendReply, NetworkError>> send(QNetworkRequest request, QByteArray method, QByteArray body)
{
    // Our own inactivity timer rather than Qt's: Qt reports its expiry as a plain abort. It starts
    // again on every byte, so a server dripping bytes is ended by the overall deadline instead.
    const int timeoutMs = request.transferTimeout();
    request.setTransferTimeout(0);
    const double deadlineSeconds = request.attribute(deadlineAttribute).toDouble();
    const qint64 bodyLimit = request.attribute(bodyLimitAttribute, maxReplyBytes).toLongLong();
    QNetworkAccessManager& manager = network();
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        method == "GET" ? manager.get(request) : manager.sendCustomRequest(request, method, body),
        [](QNetworkReply* r) { r->deleteLater(); });

    auto timedOut = std::make_shared<bool>(false);
    QTimer idle;
    idle.setSingleShot(true);
    idle.setTimerType(Qt::PreciseTimer);
    if (timeoutMs > 0) {
        QNetworkReply* r = reply.get();
        QObject::connect(&idle, &QTimer::timeout, r, [r, timedOut] {
            *timedOut = true;
            r->abort();
        });
        auto restart = [&idle, timeoutMs] { idle.start(timeoutMs); };
        QObject::connect(r, &QNetworkReply::uploadProgress, &idle, restart);
        QObject::connect(r, &QNetworkReply::downloadProgress, &idle, restart);
        idle.start(timeoutMs);
    }
    QTimer overall;
    overall.setSingleShot(true);
    if (deadlineSeconds > 0) {
        QNetworkReply* r = reply.get();
        QObject::connect(&overall, &QTimer::timeout, r, [r, timedOut] {
            *timedOut = true;
            r->abort();
        });
        overall.start(std::chrono::milliseconds(std::lround(deadlineSeconds * 1000)));
    }
    // A reply body beyond the limit is never held: the transfer ends as soon as it is passed.
    auto tooLarge = std::make_shared<bool>(false);
    {
        QNetworkReply* r = reply.get();
        auto checkSize = [r, tooLarge, bodyLimit](qint64 received, qint64 total) {
            if (*tooLarge || (received <= bodyLimit && total <= bodyLimit))
                return;
            *tooLarge = true;
            // Queued: aborting inside the progress signal would finish the reply mid-emission.
            QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
        };
        QObject::connect(r, &QNetworkReply::downloadProgress, r, checkSize);
    }
    if (!reply->isFinished())
        co_await reply.get();
    idle.stop();
    overall.stop();

    // A body that arrived whole before the progress check could end it.
    if (reply->bytesAvailable() > bodyLimit)
        *tooLarge = true;
    if (*tooLarge) {
        // The backend's failure, as a server error: nothing of the body is kept.
        Result<BackendReply, NetworkError> refused(BackendReply {tooLargeStatus, {}});
        co_return refused;
    }

    const QNetworkReply::NetworkError code = reply->error();
    // Below HTTP: no connection, a dropped one, a timeout. Everything else carries a status.
    const bool transport = code != QNetworkReply::NoError && int(code) < 200;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (transport || !status.isValid()) {
        Result<BackendReply, NetworkError> failed(NetworkError::fromReply(*reply, *timedOut));
        co_return failed;
    }
    QByteArray replyBody = reply->read(bodyLimit + 1);
    if (replyBody.size() > bodyLimit) {
        Result<BackendReply, NetworkError> refused(BackendReply {tooLargeStatus, {}});
        co_return refused;
    }
    // When the connection closes mid-body and Qt's HTTP thread sees the closed socket before the
    // close's error, it finishes the reply as a success with the body it had (seen: 200 with 0 of
    // 64 bytes under load). A body short of its declared length is a lost connection, so the
    // retry policy treats it as such instead of as an unreadable reply.
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && replyBody.size() < declared.toLongLong()) {
        Result<BackendReply, NetworkError> cut(NetworkError {NetworkError::Kind::networkConnectionLost});
        co_return cut;
    }
    Result<BackendReply, NetworkError> received(BackendReply {status.toInt(), std::move(replyBody)});
    co_return received;
}

} // namespace Backend
