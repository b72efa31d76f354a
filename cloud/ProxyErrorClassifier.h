#pragma once

#include "ProxyError.h"
#include "QuotaPayload.h"

#include <QByteArray>

#include <optional>

// How a transcription reply other than 200 becomes the user's error. Each verdict leaves a
// diagnostic line in the journal with the server's error text.
namespace ProxyErrorClassifier {

// Any refusal but 429: the body's reason first, then words in its error text, then the status.
ProxyError classify(int status, const QByteArray& body);

struct LimitVerdict {
    ProxyError error;
    // The allowance the reply reported, for the caller to store.
    std::optional<QuotaPayload> quota;
};

// A 429: the backend at capacity, the daily limit (with its quota), or without either a transient
// capacity error.
LimitVerdict classifyLimit(const QByteArray& body);

} // namespace ProxyErrorClassifier
