#include "kit/store/QuotaSnapshot.h"
#include "kit/store/SharedStore.h"

#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using std::nullopt;

struct Report {
    std::optional<QString> tier;
    std::optional<qint64> limit;
    std::optional<qint64> remaining;
    std::optional<bool> best;
    std::optional<qint64> credit;
};

void apply(const Report& r, const QDateTime& at)
{
    QuotaSnapshot::merge(r.tier, r.limit, r.remaining, r.best, r.credit, at);
}

std::optional<qint64> storedRemaining()
{
    return SharedStore::store().intValue(SharedStore::Key::quotaRemainingSeconds.key());
}

// Noon local time, so ±61 s never crosses midnight.
const QDateTime noon(QDate(2026, 5, 14), QTime(12, 0));

} // namespace

TEST(QuotaSnapshot, SecondReportAgainstAStoredOne)
{
    struct Case {
        const char* name;
        Report first;
        Report second;
        qint64 secondsLater;
        std::optional<qint64> expectedRemaining;
    };
    const Report free40 {QStringLiteral("free"), 180, 40, nullopt, nullopt};
    const Report free100 {QStringLiteral("free"), 180, 100, nullopt, nullopt};
    const Case cases[] = {
        {"same plan within 60 s keeps the lower", free40, free100, 10, 40},
        {"same plan, lower new value is taken", free100, free40, 10, 40},
        {"61 s later stores the new value", free40, free100, 61, 100},
        {"different tier stores as sent", free40, {QStringLiteral("account"), 180, 100, nullopt, nullopt}, 10, 100},
        {"different limit stores as sent", free40, {QStringLiteral("free"), 600, 100, nullopt, nullopt}, 10, 100},
        {"tier missing from the report is not the same plan", free40, {nullopt, 180, 100, nullopt, nullopt}, 10, 100},
        {"no tier and no limit on either side is the same plan", {nullopt, nullopt, 40, nullopt, nullopt},
            {nullopt, nullopt, 100, nullopt, nullopt}, 10, 40},
        {"negative remaining stores 0", free40, {QStringLiteral("free"), 180, -5, nullopt, nullopt}, 120, 0},
        {"missing remaining removes it", free40, {QStringLiteral("free"), 180, nullopt, nullopt, nullopt}, 10, nullopt},
    };
    for (const Case& c : cases) {
        SharedStore::resetForTesting();
        for (const char* k : {SharedStore::Key::quotaTier.name, SharedStore::Key::quotaLimitSeconds.name,
                 SharedStore::Key::quotaRemainingSeconds.name, SharedStore::Key::quotaUpdatedAt.name})
            SharedStore::store().remove(QString::fromLatin1(k));
        apply(c.first, noon);
        apply(c.second, noon.addSecs(c.secondsLater));
        EXPECT_EQ(storedRemaining(), c.expectedRemaining) << c.name;
    }
}

TEST(QuotaSnapshot, ReportFromYesterdayStartsANewDay)
{
    const QDateTime lateYesterday(QDate(2026, 5, 13), QTime(23, 59, 50));
    apply({QStringLiteral("free"), 180, 5, nullopt, nullopt}, lateYesterday);
    const QDateTime justAfterMidnight(QDate(2026, 5, 14), QTime(0, 0, 5));
    apply({QStringLiteral("free"), 180, 180, nullopt, nullopt}, justAfterMidnight);
    EXPECT_EQ(storedRemaining(), 180);
    EXPECT_EQ(QuotaSnapshot::load(justAfterMidnight).remainingSeconds, 180);
    // And the snapshot itself only counts on the day it was written.
    EXPECT_FALSE(QuotaSnapshot::load(justAfterMidnight.addDays(1)).remainingSeconds);
}

TEST(QuotaSnapshot, LimitBestAllowedCreditAndTier)
{
    apply({QStringLiteral("free"), 180, 100, true, 30}, noon);
    QuotaSnapshot snapshot = QuotaSnapshot::load(noon);
    EXPECT_EQ(snapshot.tier, QStringLiteral("free"));
    EXPECT_EQ(snapshot.limitSeconds, 180);
    EXPECT_EQ(snapshot.bestAllowed, true);
    EXPECT_EQ(snapshot.creditSeconds, 30);
    EXPECT_EQ(snapshot.updatedAt, noon);

    // Absent tier keeps the stored one; absent best_allowed keeps the permission; absent credit stores 0;
    // a limit of 0 removes the limit.
    apply({nullopt, 0, 90, nullopt, nullopt}, noon.addSecs(120));
    snapshot = QuotaSnapshot::load(noon);
    EXPECT_EQ(snapshot.tier, QStringLiteral("free"));
    EXPECT_FALSE(SharedStore::store().contains(SharedStore::Key::quotaLimitSeconds.key()));
    EXPECT_EQ(snapshot.bestAllowed, true);
    EXPECT_EQ(SharedStore::store().intValue(SharedStore::Key::quotaCreditSeconds.key()), 0);
    EXPECT_EQ(snapshot.updatedAt, noon.addSecs(120));

    apply({QStringLiteral("pro"), 3600, 3600, false, 0}, noon.addSecs(130));
    snapshot = QuotaSnapshot::load(noon);
    EXPECT_EQ(snapshot.tier, QStringLiteral("pro"));
    EXPECT_EQ(snapshot.bestAllowed, false);
}

TEST(QuotaSnapshot, RemainingBelowOneReadsAsZero)
{
    SharedStore::store().setInt(SharedStore::Key::quotaRemainingSeconds.key(), -3);
    SharedStore::store().setDate(SharedStore::Key::quotaUpdatedAt.key(), noon);
    EXPECT_EQ(QuotaSnapshot::load(noon).remainingSeconds, 0);
}

TEST(QuotaSnapshot, ConcurrentReportsNeverRaiseTheBalance)
{
    // Chunk replies of one transcription arrive together; each merge must see the previous one,
    // so the lowest report wins however the threads interleave.
    const QDateTime now = QDateTime::currentDateTime();
    apply({QStringLiteral("free"), 900, 900, nullopt, nullopt}, now);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back(QThread::create([t, now] {
            for (int i = 0; i < 10; ++i)
                apply({QStringLiteral("free"), 900, 800 - t * 10 - i, nullopt, nullopt}, now);
        }));
        threads.back()->start();
    }
    for (auto& t : threads)
        t->wait();
    EXPECT_EQ(storedRemaining(), 800 - 7 * 10 - 9);
}
