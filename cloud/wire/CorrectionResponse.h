#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A 200 reply of `correct`.
struct CorrectionResponse {
    QString text;

    // Nothing unless the body is an object whose "text" is a non-empty string.
    static std::optional<CorrectionResponse> decode(const QByteArray& body);
};
