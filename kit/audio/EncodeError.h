#pragma once

#include <QString>

// Why Opus encoding failed; callers fall back to WAV.
struct EncodeError {
    enum class Kind { unavailable, emptyInput, conversionFailed };
    Kind kind;

    // For logs only: these errors are never shown to the user.
    QString description() const;
};
