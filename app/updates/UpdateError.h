#pragma once

#include "cloud/NetworkError.h"

#include <QCoreApplication>
#include <QString>

// Why a check for updates found nothing it could trust.
struct UpdateError {
    Q_DECLARE_TR_FUNCTIONS(UpdateError)

public:
    enum class Kind {
        notConfigured, // no feed address or no public key
        badPublicKey, // not 32 bytes in base64
        network, // no HTTP answer (payload: network)
        httpStatus, // the feed or its signature answered other than 200 (payload: status)
        unsigned_, // the feed has no signature beside it
        badSignature, // a signature that does not match the feed and key
        malformedFeed, // not the feed's JSON, or too large
    };
    Kind kind = Kind::notConfigured;
    NetworkError network {};
    int status = 0;

    QString description() const;
};
