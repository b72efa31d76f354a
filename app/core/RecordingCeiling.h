#pragma once

#include <QtGlobal>

#include <optional>

// How long a dictation may last: never past the fixed longest dictation, and, when it goes to
// the cloud, never past what is left of today's allowance.
namespace RecordingCeiling {

enum class Reason { maxLength, dailyBalance };

inline constexpr double maxLengthSeconds = 900;
// A balance below this counts as none.
inline constexpr qint64 minimumBalanceSeconds = 2;

struct Allowance {
    Reason reason = Reason::maxLength;
    double seconds = maxLengthSeconds;

    bool operator==(const Allowance&) const = default;
};

// Nothing when the dictation may not start at all.
std::optional<Allowance> decide(bool usesCloud, std::optional<qint64> available, bool englishFirstPossible);

} // namespace RecordingCeiling
