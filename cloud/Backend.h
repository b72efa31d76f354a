#pragma once

#include "BackendEndpoint.h"
#include "BackendReply.h"
#include "NetworkError.h"
#include "kit/core/Result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// Where the product's backend lives and how one request to it is made. The project base URL and
// the anonymous key come from the shared store (build defaults, settings overrides).
namespace Backend {

// The backend the store names now: its base URL (https, or loopback http) and anonymous key.
BackendEndpoint endpoint();

// A usable base URL and an anonymous key.
bool isConfigured();
QString anonKey();
// project base + "/" + path.
QUrl projectURL(const QString& path);
// project base + "/functions/v1/" + name.
QUrl functionURL(const QString& name);

// The main thread's network manager, owned by the application object.
QNetworkAccessManager& network();

// The request attribute holding the overall deadline in seconds (0: none), and the one holding
// the largest reply body accepted in bytes (maxReplyBytes unless set).
inline constexpr QNetworkRequest::Attribute deadlineAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);
inline constexpr QNetworkRequest::Attribute bodyLimitAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 2);
// The backend's replies are small JSON documents.
inline constexpr qint64 maxReplyBytes = 4 * 1024 * 1024;
// The status a reply whose body passed the limit is given: a failure of the backend.
inline constexpr int tooLargeStatus = 502;

// A request for url that gives up after timeoutSeconds without traffic, or at the overall deadline
// RetryPolicy::overallDeadline gives however the traffic flows; never served from a cache.
QNetworkRequest request(const QUrl& url, double timeoutSeconds);

// Sends the request and waits for the whole reply without blocking the thread. Any HTTP status is
// a reply; only a request that got no HTTP answer is a NetworkError (a request past its overall
// deadline is timedOut). A body longer than the request's limit gives tooLargeStatus, no body.
QCoro::Task<Result<BackendReply, NetworkError>> send(QNetworkRequest request, QByteArray method, QByteArray body = {});

} // namespace Backend
