#pragma once

#include <QCoreApplication>
#include <QString>

class QNetworkReply;

// A request that produced no HTTP reply.
struct NetworkError {
    Q_DECLARE_TR_FUNCTIONS(NetworkError)

public:
    enum class Kind {
        timedOut,
        networkConnectionLost,
        notConnectedToInternet,
        cannotConnectToHost,
        cannotFindHost,
        secureConnectionFailed,
        cancelled,
        other,
    };
    Kind kind = Kind::other;

    // Worth one more attempt: the network may well work a moment later.
    bool isTransient() const;
    QString description() const;

    // The kind for a finished reply that failed below HTTP; transferTimedOut when our own
    // inactivity timeout ended it.
    static NetworkError fromReply(const QNetworkReply& reply, bool transferTimedOut);
};
