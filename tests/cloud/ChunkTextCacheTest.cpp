/*
 * Tests the transcription text cache, whose keys combine the audio samples with every request
 * setting. It holds 32 entries and evicts in the order they were first stored. A lookup does not
 * refresh an entry, storing a known key again replaces its text without moving it, a change to any
 * single argument gives a distinct key, and the phrase digest is FNV-1a with a separator between
 * phrases.
 */
#include "cloud/ChunkTextCache.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keys that differ only in the first sample, so a test can make many distinct entries with fixed
// settings.
ChunkTextCache::Key keyNumber(int n)
{
    const std::vector<float> samples {float(n), 0.5f, -0.25f};
    return ChunkTextCache::makeKey(samples, QStringLiteral("best"), false, {QStringLiteral("am-ET")}, true, {});
}

} // namespace

TEST(CloudChunkTextCache, ForgetsTheFirstStoredNotTheLeastRecentlyUsed)
{
    ChunkTextCache cache;
    // Fills the cache with keys 0 to 31; the 33rd store below is the first to evict.
    for (int i = 0; i < 32; ++i)
        cache.store(keyNumber(i), QString::number(i));
    // A hit on the oldest entry must not save it from eviction.
    EXPECT_EQ(cache.lookup(keyNumber(0)), QStringLiteral("0"));
    cache.store(keyNumber(32), QStringLiteral("32"));

    // The size stays at 32 after the 33rd store, which shows 32 is the capacity.
    EXPECT_EQ(cache.size(), 32);
    EXPECT_FALSE(cache.lookup(keyNumber(0)).has_value());
    EXPECT_EQ(cache.lookup(keyNumber(1)), QStringLiteral("1"));
    EXPECT_EQ(cache.lookup(keyNumber(32)), QStringLiteral("32"));
}

TEST(CloudChunkTextCache, StoringAKnownKeyReplacesTextButKeepsItsPlaceInLine)
{
    ChunkTextCache cache;
    for (int i = 0; i < 32; ++i)
        cache.store(keyNumber(i), QString::number(i));
    cache.store(keyNumber(0), QStringLiteral("zero again"));
    EXPECT_EQ(cache.size(), 32);
    EXPECT_EQ(cache.lookup(keyNumber(0)), QStringLiteral("zero again"));

    // Key 0 is still the oldest: the next new key evicts it, not key 1.
    cache.store(keyNumber(32), QStringLiteral("32"));
    EXPECT_FALSE(cache.lookup(keyNumber(0)).has_value());
    EXPECT_TRUE(cache.lookup(keyNumber(1)).has_value());
}

TEST(CloudChunkTextCache, EverySettingSeparatesEntries)
{
    const std::vector<float> samples {0.1f, 0.2f, 0.3f};
    const QStringList both {QStringLiteral("am-ET"), QStringLiteral("en-US")};
    const auto base = ChunkTextCache::makeKey(samples, QStringLiteral("best"), false, both, true, {});
    // Only the last sample differs, and only slightly, so the key must depend on exact sample
    // values.
    const std::vector<float> other {0.1f, 0.2f, 0.30001f};
    // Each variant changes exactly one argument of base: the sample values, the sample count, the
    // quality, the flag after quality, the language list, the flag after the languages, and the
    // phrase list.
    const std::vector<ChunkTextCache::Key> variants {
        ChunkTextCache::makeKey(other, QStringLiteral("best"), false, both, true, {}),
        ChunkTextCache::makeKey(std::span(samples).first(2), QStringLiteral("best"), false, both, true, {}),
        ChunkTextCache::makeKey(samples, QStringLiteral("fast"), false, both, true, {}),
        ChunkTextCache::makeKey(samples, QStringLiteral("best"), true, both, true, {}),
        ChunkTextCache::makeKey(samples, QStringLiteral("best"), false, {QStringLiteral("am-ET")}, true, {}),
        ChunkTextCache::makeKey(samples, QStringLiteral("best"), false, both, false, {}),
        ChunkTextCache::makeKey(samples, QStringLiteral("best"), false, both, true, {QStringLiteral("Addis")}),
    };
    ChunkTextCache cache;
    cache.store(base, QStringLiteral("base"));
    for (size_t i = 0; i < variants.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(cache.lookup(variants[i]).has_value());
    }
    // A key built afresh from the same arguments finds the entry, so keys compare by value, not
    // identity.
    EXPECT_EQ(cache.lookup(ChunkTextCache::makeKey(samples, QStringLiteral("best"), false, both, true, {})),
        QStringLiteral("base"));
}

TEST(CloudChunkTextCache, PhraseDigestIsFnv1aWithSeparators)
{
    // Pairs a phrase list with its expected 64-bit digest; the empty list and a list holding one
    // empty string digest differently, so even an empty phrase changes the result.
    struct Case {
        QStringList phrases;
        quint64 digest;
    };
    // Reference values from an independent FNV-1a computation.
    const Case cases[] = {
        {{}, 0xcbf29ce484222325ULL},
        {{QString()}, 0xaf64724c8602eb6eULL},
        {{QStringLiteral("a")}, 0x089bc907b544c769ULL},
        {{QStringLiteral("ab")}, 0xe7202e190542452fULL},
        {{QStringLiteral("a"), QStringLiteral("b")}, 0xd2b371819297f98aULL},
        {{QStringLiteral("ሰላም")}, 0x6129efe258f9b377ULL},
    };
    for (const Case& c : cases) {
        // Phrases are joined with | only to label failure output.
        SCOPED_TRACE(c.phrases.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(ChunkTextCache::phrasesDigest(c.phrases), c.digest);
    }
    // The separator keeps ["ab"] and ["a", "b"] apart.
    EXPECT_NE(ChunkTextCache::phrasesDigest({QStringLiteral("ab")}),
        ChunkTextCache::phrasesDigest({QStringLiteral("a"), QStringLiteral("b")}));
}
