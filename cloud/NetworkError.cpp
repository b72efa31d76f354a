/*
 * Sorts requests that failed below HTTP into a few kinds, then gives each kind a retry verdict and
 * a translated user text. fromReply is where a finished QNetworkReply's error code becomes one of
 * those kinds.
 */
#include "NetworkError.h"

#include <QNetworkReply>

bool NetworkError::isTransient() const
{
    // Every enumerator has a case; the return after the switch only catches a value outside the
    // enum.
    switch (kind) {
    case Kind::timedOut:
    case Kind::networkConnectionLost:
    case Kind::notConnectedToInternet:
    case Kind::cannotConnectToHost:
    case Kind::cannotFindHost:
    case Kind::secureConnectionFailed:
        return true;
    // Cancellation and unrecognised failures are final: another attempt is not expected to help.
    case Kind::cancelled:
    case Kind::other:
        return false;
    }
    return false;
}

QString NetworkError::description() const
{
    switch (kind) {
    case Kind::timedOut:
        return tr("The request timed out.");
    case Kind::networkConnectionLost:
        return tr("The network connection was lost.");
    case Kind::notConnectedToInternet:
        return tr("The Internet connection appears to be offline.");
    case Kind::cannotConnectToHost:
        return tr("Could not connect to the server.");
    case Kind::cannotFindHost:
        return tr("A server with the specified hostname could not be found.");
    case Kind::secureConnectionFailed:
        return tr("A secure connection to the server could not be made.");
    case Kind::cancelled:
        return tr("The request was cancelled.");
    case Kind::other:
        // other shares the generic sentence below with any value outside the enum.
        break;
    }
    return tr("The request to the server failed.");
}

NetworkError NetworkError::fromReply(const QNetworkReply& reply, bool transferTimedOut)
{
    // Our own inactivity timeout takes precedence over whatever error code the reply carries.
    if (transferTimedOut)
        return {Kind::timedOut};
    switch (reply.error()) {
    case QNetworkReply::TimeoutError:
        return {Kind::timedOut};
    case QNetworkReply::RemoteHostClosedError:
        return {Kind::networkConnectionLost};
    case QNetworkReply::ConnectionRefusedError:
        return {Kind::cannotConnectToHost};
    case QNetworkReply::HostNotFoundError:
        return {Kind::cannotFindHost};
    case QNetworkReply::NetworkSessionFailedError:
    // Both a failed network session and a temporary network failure are shown as being offline.
    case QNetworkReply::TemporaryNetworkFailureError:
        return {Kind::notConnectedToInternet};
    case QNetworkReply::SslHandshakeFailedError:
        return {Kind::secureConnectionFailed};
    case QNetworkReply::OperationCanceledError:
        return {Kind::cancelled};
    // Every other code, including HTTP-level ones, becomes other and so is not retried.
    default:
        return {Kind::other};
    }
}
