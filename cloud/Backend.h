#pragma once

#include "BackendReply.h"
#include "NetworkError.h"
#include "core/Result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// Where the product's backend lives and how one request to it is made. The project base URL and
// the anonymous key come from the shared store (build defaults, settings overrides).
namespace Backend {

// A usable base URL (https, or loopback http) and an anonymous key.
bool isConfigured();
QString anonKey();
// project base + "/" + path.
QUrl projectURL(const QString& path);
// project base + "/functions/v1/" + name.
QUrl functionURL(const QString& name);

// The main thread's network manager, owned by the application object.
QNetworkAccessManager& network();

// A request for url that gives up after timeoutSeconds without traffic, never served from a cache.
QNetworkRequest request(const QUrl& url, double timeoutSeconds);

// Sends the request and waits for the whole reply without blocking the thread. Any HTTP status is
// a reply; only a request that got no HTTP answer is a NetworkError.
QCoro::Task<Result<BackendReply, NetworkError>> send(QNetworkRequest request, QByteArray method, QByteArray body = {});

} // namespace Backend
