#pragma once

#include "cloud/QuotaPayload.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A 200 reply of `transcribe`: the chunk's text and, when the backend sends one, the allowance.
struct TranscriptionResponse {
    QString text;
    std::optional<QuotaPayload> quota;

    // Nothing unless the body is an object with a string "text". A malformed quota counts as none:
    // the text is still good.
    static std::optional<TranscriptionResponse> decode(const QByteArray& body);
};
