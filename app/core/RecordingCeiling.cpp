#include "app/core/RecordingCeiling.h"

#include <algorithm>

namespace RecordingCeiling {

std::optional<Allowance> decide(bool usesCloud, std::optional<qint64> available, bool englishFirstPossible)
{
    if (!usesCloud || !available)
        return Allowance {};
    if (*available < minimumBalanceSeconds) {
        // The on-device attempt may still deliver without spending any cloud seconds.
        if (englishFirstPossible)
            return Allowance {};
        return std::nullopt;
    }
    // One second is kept back so the backend never sees a recording a hair over the balance.
    const double limit = std::min(double(*available - 1), maxLengthSeconds);
    if (limit >= maxLengthSeconds)
        return Allowance {};
    return Allowance {Reason::dailyBalance, limit};
}

} // namespace RecordingCeiling
