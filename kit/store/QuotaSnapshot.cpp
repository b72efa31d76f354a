/*
 * Keeps the backend's quota figures in the shared store. merge() folds each report in under a
 * process-wide mutex and a store batch, and load() reads the figures back, hiding any remaining
 * balance from an earlier local day.
 */
#include "kit/store/QuotaSnapshot.h"

#include "kit/store/SharedStore.h"

#include <algorithm>
#include <mutex>

namespace {

// Serialises merges; the store's own lock only covers single reads and writes.
std::mutex& quotaMergeLock()
{
    static std::mutex m;
    return m;
}

bool isSameLocalDay(const QDateTime& a, const QDateTime& b)
{
    return a.toLocalTime().date() == b.toLocalTime().date();
}

void mergeQuotaReport(const std::optional<QString>& tier, std::optional<qint64> limitSeconds,
    std::optional<qint64> remainingSeconds, std::optional<bool> bestAllowed, std::optional<qint64> creditSeconds,
    const QDateTime& now)
{
    using namespace SharedStore;
    const auto previous = value(Key::quotaUpdatedAt);
    // A first report, or one on a new local day, starts fresh. Recent means the last write was
    // less than 60 s ago.
    const bool newDay = !previous || !isSameLocalDay(*previous, now);
    const bool recent = previous && previous->msecsTo(now) < 60'000;

    const auto storedTier = value(Key::quotaTier);
    bool samePlan = false;
    // The plan counts as the same only when both tiers are absent or equal and the limits are also
    // equal; a stored limit below 1 matches only an absent limit. A report without a tier keeps
    // the stored tier.
    if (storedTier && !tier) {
        samePlan = false;
    } else if (storedTier && *tier != *storedTier) {
        samePlan = false;
        setValue(Key::quotaTier, *tier);
    } else if (!storedTier && tier) {
        samePlan = false;
        setValue(Key::quotaTier, *tier);
    } else {
        const qint64 storedLimit = value(Key::quotaLimitSeconds).value_or(0);
        samePlan = storedLimit < 1 ? !limitSeconds.has_value() : limitSeconds == storedLimit;
        if (tier)
            setValue(Key::quotaTier, *tier);
    }

    if (!limitSeconds || *limitSeconds < 1)
        remove(Key::quotaLimitSeconds);
    else
        setValue(Key::quotaLimitSeconds, *limitSeconds);

    if (!remainingSeconds) {
        remove(Key::quotaRemainingSeconds);
    } else {
        qint64 v = std::max<qint64>(0, *remainingSeconds);
        const auto storedRemaining = value(Key::quotaRemainingSeconds);
        // Example: 300 s was stored 20 s ago for the same plan. A late report of 420 keeps 300,
        // and a report of 250 stores 250. A report of 420 arriving 90 s later would be stored as
        // 420.
        if (samePlan && !newDay && recent && storedRemaining)
            v = std::min(*storedRemaining, v);
        setValue(Key::quotaRemainingSeconds, v);
    }

    if (bestAllowed)
        setValue(Key::quotaBestAllowed, *bestAllowed);

    // Credit is always written; an absent credit or one below 1 is written as 0.
    setValue(Key::quotaCreditSeconds, creditSeconds && *creditSeconds >= 1 ? *creditSeconds : 0);
    setValue(Key::quotaUpdatedAt, now);
}

} // namespace

QuotaSnapshot QuotaSnapshot::load(const QDateTime& now)
{
    using namespace SharedStore;
    QuotaSnapshot s;
    s.tier = value(Key::quotaTier);
    if (const auto limit = value(Key::quotaLimitSeconds); limit && *limit >= 1)
        s.limitSeconds = limit;
    s.updatedAt = value(Key::quotaUpdatedAt);
    // Remaining is withheld unless the snapshot was written on now's local day, so yesterday's
    // balance is not shown today.
    if (s.updatedAt && isSameLocalDay(*s.updatedAt, now)) {
        if (const auto remaining = value(Key::quotaRemainingSeconds))
            s.remainingSeconds = std::max<qint64>(*remaining, 0);
    }
    s.bestAllowed = value(Key::quotaBestAllowed);
    s.creditSeconds = std::max<qint64>(value(Key::quotaCreditSeconds), 0);
    return s;
}

void QuotaSnapshot::merge(const std::optional<QString>& tier, std::optional<qint64> limitSeconds,
    std::optional<qint64> remainingSeconds, std::optional<bool> bestAllowed, std::optional<qint64> creditSeconds,
    const QDateTime& now)
{
    std::lock_guard guard(quotaMergeLock());
    SharedStore::store().batch(
        [&] { mergeQuotaReport(tier, limitSeconds, remainingSeconds, bestAllowed, creditSeconds, now); });
}
