/*
 * Tests the version parser's ordering, equality and refusal rules with table-driven cases. Each
 * pair is parsed, both results must exist, and the comparisons are checked in both directions, so
 * an operator that is right one way only still fails. Two shorter tables list spellings that must
 * compare equal and strings the parser must refuse.
 */
#include "app/updates/AppVersion.h"

#include <gtest/gtest.h>

namespace {

// A pair of version strings; the equality test reuses the same fields for two spellings that must
// compare equal.
struct Ordering {
    const char* lower;
    const char* higher;
};

TEST(AppVersion, OrdersReleasesAsPeopleReadThem)
{
    // Components compare as numbers ("1.9" before "1.10"), a release sorts above its own
    // pre-releases, and pre-release identifiers compare field by field, with numeric fields
    // compared as numbers ("beta.2" before "beta.11").
    const Ordering cases[] = {
        {"1.9", "1.10"},
        {"1.9.9", "1.10.0"},
        {"0.1.0", "0.2"},
        {"1.2", "1.2.1"},
        {"2.0.0-rc.1", "2.0.0"},
        {"2.0.0-alpha", "2.0.0-alpha.1"},
        {"2.0.0-alpha.1", "2.0.0-alpha.beta"},
        {"2.0.0-alpha.beta", "2.0.0-beta"},
        {"2.0.0-beta.2", "2.0.0-beta.11"},
        {"2.0.0-beta.11", "2.0.0-rc.1"},
        {"1.9.0", "2.0.0-alpha"},
        {"9", "10"},
    };
    for (const Ordering& c : cases) {
        const auto lower = AppVersion::parse(QString::fromLatin1(c.lower));
        const auto higher = AppVersion::parse(QString::fromLatin1(c.higher));
        ASSERT_TRUE(lower && higher) << c.lower << " / " << c.higher;
        EXPECT_LT(*lower, *higher) << c.lower << " < " << c.higher;
        EXPECT_GT(*higher, *lower) << c.higher << " > " << c.lower;
        // A strictly ordered pair must also never compare equal.
        EXPECT_FALSE(*lower == *higher);
    }
}

TEST(AppVersion, TreatsEquivalentSpellingsAsEqual)
{
    const Ordering cases[] = {{"1.2", "1.2.0"}, {"1.2.0", "v1.2.0"}, {"1.2.0+build.7", "1.2.0"}, {"01.2", "1.2"}};
    for (const Ordering& c : cases) {
        const auto a = AppVersion::parse(QString::fromLatin1(c.lower));
        const auto b = AppVersion::parse(QString::fromLatin1(c.higher));
        ASSERT_TRUE(a && b) << c.lower << " / " << c.higher;
        EXPECT_EQ(*a, *b) << c.lower << " == " << c.higher;
    }
}

TEST(AppVersion, RefusesWhatIsNotAVersion)
{
    // The last entry has a component too large for an integer, so parsing must refuse it rather
    // than return a wrapped number.
    for (const char* text :
        {"", "1..2", "1.2.", "one", "1.x", "-1.2", "1.2-", "1.2-beta..1", "1.2-bet@", "+1.2", "1.99999999999999999999"})
        EXPECT_FALSE(AppVersion::parse(QString::fromLatin1(text))) << '"' << text << '"';
}

} // namespace
