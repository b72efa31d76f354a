#pragma once

#include "cloud/NetworkError.h"

#include <QString>

#include <optional>

// A failed step of the auth service. Its texts stay English in both interface languages.
struct AuthError {
    enum class Kind {
        http, // the service answered with an error status
        network, // no answer
        undecodable, // an answer that is not a session or user
        notConfigured, // no backend
        callback, // the provider's page sent back an error instead of a code
        invalidCallback, // a callback without code or error
        noSignInInFlight, // a code arrived but no sign-in waits for it
    };

    Kind kind = Kind::http;
    int status = 0;
    // The service's "error_code"/"code"/"error", and its "msg"/"error_description".
    QString code;
    QString message;
    std::optional<NetworkError> network;

    static AuthError fromReply(int status, const QByteArray& body);
    static AuthError fromNetwork(NetworkError error);
    static AuthError of(Kind kind, QString message = {});

    // The service no longer accepts the session: it is gone, revoked or never was.
    bool isRejection() const
    {
        return kind == Kind::http && (status == 400 || status == 401 || status == 403 || status == 404);
    }

    QString description() const;
};
