#pragma once

#include "cloud/QuotaPayload.h"

#include <QByteArray>

#include <optional>

// A 200 reply to a GET of `transcribe`: the allowance alone.
struct QuotaProbeResponse {
    QuotaPayload quota;

    // Nothing when the body is not an object or its "quota" is missing, null or malformed.
    static std::optional<QuotaProbeResponse> decode(const QByteArray& body);
};
