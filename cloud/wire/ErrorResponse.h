#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The body of a refused call: a free-text "error" and a machine-readable "reason", both optional.
struct ErrorResponse {
    std::optional<QString> error;
    std::optional<QString> reason;

    // Nothing when the body is not an object or either key holds something other than a string.
    static std::optional<ErrorResponse> decode(const QByteArray& body);
    // The reason alone, whatever "error" holds; nothing when the body is no object or the reason
    // is missing or not a string.
    static std::optional<QString> reasonOf(const QByteArray& body);
};
