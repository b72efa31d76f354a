#include "kit/store/LifetimeStats.h"
#include "kit/store/SharedStore.h"

#include <gtest/gtest.h>

TEST(LifetimeStats, AddAndSeedOnce)
{
    LifetimeStats::add(10, 3.5, 2.0);
    LifetimeStats::add(-4, -1.0, 1.0);
    auto stats = LifetimeStats::load();
    EXPECT_EQ(stats.words, 10);
    EXPECT_EQ(stats.dictations, 2);
    EXPECT_DOUBLE_EQ(stats.audioSeconds, 3.5);
    EXPECT_DOUBLE_EQ(stats.costSeconds, 3.0);

    LifetimeStats::seed(500, 40, 900.25, 800.0);
    stats = LifetimeStats::load();
    EXPECT_EQ(stats.words, 500);
    EXPECT_EQ(stats.dictations, 40);
    EXPECT_DOUBLE_EQ(stats.audioSeconds, 900.25);

    LifetimeStats::seed(9999, 9999, 1, 1); // only once
    EXPECT_EQ(LifetimeStats::load().dictations, 40);
}

TEST(LifetimeStats, SeedingNeverLowersHigherCounters)
{
    for (int i = 0; i < 3; ++i)
        LifetimeStats::add(100, 1, 1);
    LifetimeStats::seed(5, 2, 1, 1);
    EXPECT_EQ(LifetimeStats::load().words, 300);
    EXPECT_EQ(SharedStore::store().boolValue(SharedStore::Key::lifetimeSeeded.key()), true);
}
