/*
 * Tests the resource loader and its parts: letter folding, parsing of the reviewed and lexicon
 * tables, the Bloom filter file and its probes, the optional forms table, the hash functions and
 * HashSet64. Broken folders are built byte by byte with bloomHeader(), formsHeader() and prints().
 * The parameterised suites then check that each fault fails the load with the expected error kind
 * and file name. A fault in the reviewed table is reported before the later files are even looked
 * for.
 */
#include "SpellFixture.h"

#include "kit/text/spell/Ethiopic.h"

#include <QtEndian>

#include <gtest/gtest.h>

using LoadError = SpellResources::LoadError;
using Kind = LoadError::Kind;

namespace {

struct FoldCase {
    const char* word;
    const char* folded;
};

class FoldTest : public testing::TestWithParam<FoldCase> { };

TEST_P(FoldTest, FoldsAlikeLetters)
{
    EXPECT_EQ(Ethiopic::fold(QString::fromUtf8(GetParam().word)), QString::fromUtf8(GetParam().folded));
}

// The last case shows that Latin letters and spaces pass through folding unchanged.
INSTANTIATE_TEST_SUITE_P(Letters, FoldTest,
    testing::Values(FoldCase {"ሓ", "ሀ"}, FoldCase {"ሑ", "ሁ"}, FoldCase {"ሠላም", "ሰላም"},
        FoldCase {"ኈ", "ኈ"}, // labialised order is not folded
        FoldCase {"ኻ", "ሀ"}, FoldCase {"ዓለም", "አለም"}, // fourth order to first
        FoldCase {"ሣ", "ሳ"}, // the s group keeps its fourth order
        FoldCase {"ፀሐይ", "ጸሀይ"}, FoldCase {"ሰላም abc", "ሰላም abc"}));

// Lays out a filter header of 24 bytes: an 8-byte magic, then m as a little-endian 64-bit value at
// offset 8, then k as a little-endian 32-bit value at offset 16, and four zero bytes. The magic
// needs at least eight bytes, since all eight are copied.
QByteArray bloomHeader(const char* magic, quint64 m, quint32 k)
{
    QByteArray out(24, '\0');
    memcpy(out.data(), magic, 8);
    qToLittleEndian<quint64>(m, out.data() + 8);
    qToLittleEndian<quint32>(k, out.data() + 16);
    return out;
}

struct BadFileCase {
    const char* name;
    QByteArray reviewed;
    QByteArray lexicon;
    QByteArray bloom;
    // The error kind and the file name that the failed load must report.
    LoadError expected;
};

class LoadFailureTest : public testing::TestWithParam<BadFileCase> { };

TEST_P(LoadFailureTest, FailsNamingTheFile)
{
    const BadFileCase& c = GetParam();
    QTemporaryDir dir;
    // A null array stands for a missing file.
    if (!c.reviewed.isNull())
        SpellFixture::writeFile(dir.filePath("am_reviewed.tsv"), c.reviewed);
    if (!c.lexicon.isNull())
        SpellFixture::writeFile(dir.filePath("am_lexicon.tsv"), c.lexicon);
    if (!c.bloom.isNull())
        SpellFixture::writeFile(dir.filePath("am_attested.bloom"), c.bloom);
    // The load must fail and report exactly the expected kind and file.
    const auto result = SpellResources::load(dir.path());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.expected);
}

const QByteArray goodReviewed = "ሰላም\t\t12\n";
const QByteArray goodLexicon = "ሰላም\tcanonical\n";
const QByteArray goodBloom = SpellFixture::bloomFile({});
// A null QByteArray, unlike an empty one, means the file is not written at all.
const QByteArray missing;

// A reviewed line needs exactly three tab-separated fields, of which the middle one may be empty.
// Its weight must be an integer with an optional sign and nothing after it, so a carriage return
// from CRLF endings fails too. For the filter, the bytes must cover m bits: m = 17 needs 3 bytes
// but gets only 2. Both m and k must be nonzero, and k must stay within Bloom::maxHashCount.
INSTANTIATE_TEST_SUITE_P(Files, LoadFailureTest,
    testing::Values(BadFileCase {"NoReviewed", missing, missing, missing, {Kind::missingFile, "am_reviewed.tsv"}},
        BadFileCase {"FourFields", "ሰላም\ta\tb\t12\n", goodLexicon, goodBloom, {Kind::badFormat, "am_reviewed.tsv"}},
        BadFileCase {"TwoFields", "ሰላም\t12\n", goodLexicon, goodBloom, {Kind::badFormat, "am_reviewed.tsv"}},
        BadFileCase {"WeightNotInteger", "ሰላም\t\t12x\n", goodLexicon, goodBloom, {Kind::badFormat, "am_reviewed.tsv"}},
        BadFileCase {"WeightEmpty", "ሰላም\t\t\n", goodLexicon, goodBloom, {Kind::badFormat, "am_reviewed.tsv"}},
        BadFileCase {"WeightSignOnly", "ሰላም\t\t-\n", goodLexicon, goodBloom, {Kind::badFormat, "am_reviewed.tsv"}},
        BadFileCase {"WeightBeforeCarriageReturn", "ሰላም\t\t12\r\n", goodLexicon, goodBloom,
            {Kind::badFormat, "am_reviewed.tsv"}},
        // A damaged table fails before the next file is even looked for.
        BadFileCase {"BadReviewedNoLexicon", "ሰላም\n", missing, missing, {Kind::badFormat, "am_reviewed.tsv"}},
        BadFileCase {"NoLexicon", goodReviewed, missing, goodBloom, {Kind::missingFile, "am_lexicon.tsv"}},
        BadFileCase {"LexiconOneField", goodReviewed, "ሰላም\n", goodBloom, {Kind::badFormat, "am_lexicon.tsv"}},
        BadFileCase {
            "LexiconThreeFields", goodReviewed, "ሰላም\tcanonical\tx\n", goodBloom, {Kind::badFormat, "am_lexicon.tsv"}},
        BadFileCase {"NoBloom", goodReviewed, goodLexicon, missing, {Kind::missingFile, "am_attested.bloom"}},
        BadFileCase {"BloomHeaderOnly", goodReviewed, goodLexicon, bloomHeader("MVXBLOM1", 8, 1),
            {Kind::badFormat, "am_attested.bloom"}},
        BadFileCase {"BloomWrongMagic", goodReviewed, goodLexicon,
            bloomHeader("MVXBLOM2", 8, 1) + QByteArray(1, '\xff'), {Kind::badFormat, "am_attested.bloom"}},
        BadFileCase {"BloomTooFewBits", goodReviewed, goodLexicon, bloomHeader("MVXBLOM1", 17, 1) + QByteArray(2, '\0'),
            {Kind::badFormat, "am_attested.bloom"}},
        BadFileCase {"BloomZeroBits", goodReviewed, goodLexicon, bloomHeader("MVXBLOM1", 0, 1) + QByteArray(1, '\0'),
            {Kind::badFormat, "am_attested.bloom"}},
        BadFileCase {"BloomNoHashes", goodReviewed, goodLexicon, bloomHeader("MVXBLOM1", 8, 0) + QByteArray(1, '\0'),
            {Kind::badFormat, "am_attested.bloom"}},
        BadFileCase {"BloomAbsurdHashes", goodReviewed, goodLexicon,
            bloomHeader("MVXBLOM1", 8, 0xFFFFFFFFu) + QByteArray(1, '\0'), {Kind::badFormat, "am_attested.bloom"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpellResources, ParsesTablesWithTheirFieldRules)
{
    QTemporaryDir dir;
    // Comment lines and blank lines are skipped and the middle field is free text. A weight may
    // carry + or -, a repeated word keeps its last weight, and non-Ethiopic words are kept.
    SpellFixture::writeFile(
        dir.filePath("am_reviewed.tsv"), "# comment\n\nሰላም\t\t12\nቤት\tnote\t+3\nልጅ\t\t-2\nቤት\t\t15\nabc\t\t1\n");
    // Empty fields and surrounding tabs around a lexicon entry are tolerated. A fold claimed by
    // more than one line, whether canonical or variant, is left out of the map, as the expectation
    // below shows.
    SpellFixture::writeFile(dir.filePath("am_lexicon.tsv"),
        "# comment\n\n\tሰላም\t\tcanonical\t\n"
        "ሀሳብ\tcanonical\nሐሳብ\tcanonical\n" // one fold, two canonical spellings
        "ጸሐይ\tcanonical\nፀሐይ\tvariant\n" // a variant shares the fold
        "ሐሙስ\tcanonical\n");
    // The smallest valid filter: m = 8, k = 1 and one byte of bits.
    SpellFixture::writeFile(dir.filePath("am_attested.bloom"), bloomHeader("MVXBLOM1", 8, 1) + QByteArray(1, '\0'));
    const auto result = SpellResources::load(dir.path());
    ASSERT_TRUE(result.ok()) << qPrintable(result.error().description());
    const SpellResources& c = *result;

    const QHash<QString, qint64> reviewed {{"ሰላም", 12}, {"ቤት", 15}, {"ልጅ", -2}, {"abc", 1}};
    EXPECT_EQ(c.reviewed(), reviewed);
    EXPECT_EQ(c.lexByFold(), (QHash<QString, QString> {{"ሰላም", "ሰላም"}, {"ሀሙስ", "ሐሙስ"}}));
    // Syllables only, each once, ascending: ሰ ላ ም ቤ ት ል ጅ sorted by code point.
    EXPECT_EQ(c.alphabet(), (std::vector<char32_t> {U'ላ', U'ል', U'ም', U'ሰ', U'ቤ', U'ት', U'ጅ'}));
    // There is one hash per distinct reviewed word, the non-Ethiopic one included; the repeated ቤት
    // counts once.
    EXPECT_EQ(c.reviewedHashes().size(), 4u);
    for (const char32_t* w : {U"ሰላም", U"ቤት", U"ልጅ", U"abc"})
        EXPECT_TRUE(c.reviewedHashes().contains(Ethiopic::scalarHash(w)));
    EXPECT_FALSE(c.reviewedHashes().contains(Ethiopic::scalarHash(U"ሰላማ")));
}

TEST(SpellResources, HashesAreFnv1a)
{
    // Published FNV-1a 64 test vectors.
    EXPECT_EQ(Ethiopic::byteHash("a", Bloom::seed1), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(Ethiopic::byteHash("foobar", Bloom::seed1), 0x85944171f73967e8ULL);
    // The scalar hash takes whole scalar values: for ASCII it agrees with the byte hash, for
    // Ethiopic it does not.
    EXPECT_EQ(Ethiopic::scalarHash(U"foobar"), 0x85944171f73967e8ULL);
    // A single scalar and its three UTF-8 bytes hash differently.
    EXPECT_NE(Ethiopic::scalarHash(U"ሰ"), Ethiopic::byteHash(QStringLiteral("ሰ").toUtf8(), Bloom::seed1));
}

TEST(SpellResources, BloomProbesTheDocumentedBits)
{
    // "a": h1 = 0xaf63dc4c8601ec8c, so with m = 64 and k = 1 the only probe is bit 12 = byte 1, bit 4.
    auto filter = [](int byte, int bit) {
        QByteArray bits(8, '\0');
        bits[byte] = char(1 << bit);
        // Each call builds a filter with exactly one bit set: the given bit within the given byte.
        auto parsed = Bloom::parse(bloomHeader("MVXBLOM1", 64, 1) + bits);
        EXPECT_TRUE(parsed.has_value());
        return parsed.value_or(Bloom {});
    };
    EXPECT_TRUE(filter(1, 4).contains("a"));
    EXPECT_FALSE(filter(1, 3).contains("a"));
    EXPECT_FALSE(filter(0, 4).contains("a"));

    // k = 0 would call every word attested, and 0xFFFFFFFF probes made one check take a minute.
    for (const quint32 k : {0u, Bloom::maxHashCount + 1, 0xFFFFFFFFu})
        EXPECT_FALSE(Bloom::parse(bloomHeader("MVXBLOM1", 64, k) + QByteArray(8, '\0')).has_value()) << k;
    // Bloom::maxHashCount itself is the largest hash count accepted.
    EXPECT_TRUE(Bloom::parse(bloomHeader("MVXBLOM1", 64, Bloom::maxHashCount) + QByteArray(8, '\0')).has_value());

    EXPECT_FALSE((Bloom {64, 1, QByteArray(7, '\xff')}).contains("a")) << "fewer bits than m: never probed";

    // m = 4096 with 512 bytes; the round trip below must keep m, k and the set bits.
    Bloom built {4096, 5, QByteArray(512, '\0')};
    built.add("ሰላም");
    EXPECT_TRUE(built.contains("ሰላም"));
    EXPECT_FALSE(built.contains("ሰላማ"));
    const auto reparsed = Bloom::parse(built.serialized());
    ASSERT_TRUE(reparsed.has_value());
    EXPECT_EQ(reparsed->m, 4096u);
    EXPECT_EQ(reparsed->k, 5u);
    EXPECT_TRUE(reparsed->contains("ሰላም"));
}

TEST(SpellResources, BloomProbesScalarsLikeTheirUtf8)
{
    Bloom built {4096, 5, QByteArray(512, '\0')};
    // ሰላም repeated 30 times gives 90 scalars.
    const QString longWord = QString("ሰላም").repeated(30); // past the stack buffer
    for (const QString& w : {QString("ሰላም"), QString("a"), QString("é😀"), longWord})
        built.add(w);
    // The probes add a word that was never added and the empty string, so agreement is checked on
    // misses too. é😀 mixes a two-byte and a four-byte UTF-8 sequence, the latter a surrogate pair
    // in QString.
    for (const QString& w : {QString("ሰላም"), QString("a"), QString("é😀"), longWord, QString("ሰላማ"), QString()})
        EXPECT_EQ(built.containsScalars(Ethiopic::scalars(w)), built.contains(w)) << qPrintable(w);
    EXPECT_TRUE(built.containsScalars(Ethiopic::scalars(longWord)));
}

struct FormsFileCase {
    const char* name;
    QByteArray bytes; // null: no file
    std::optional<LoadError> expected;
};

// Lays out a forms header of 24 bytes: an 8-byte magic and the entry count as a little-endian
// 64-bit value at offset 8, with the rest left zero.
QByteArray formsHeader(const char* magic, quint64 count)
{
    QByteArray out(24, '\0');
    memcpy(out.data(), magic, 8);
    qToLittleEndian<quint64>(count, out.data() + 8);
    return out;
}

// Packs each value as four little-endian bytes, the layout of the fingerprints that follow the
// header.
QByteArray prints(std::initializer_list<quint32> values)
{
    QByteArray out;
    for (quint32 v : values) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        out.append(b, 4);
    }
    return out;
}

class FormsFileTest : public testing::TestWithParam<FormsFileCase> { };

// The three required files are valid, so any failure can come only from the forms table.
TEST_P(FormsFileTest, IsOptionalButMustBeWellFormed)
{
    QTemporaryDir dir;
    SpellFixture::writeFile(dir.filePath("am_reviewed.tsv"), goodReviewed);
    SpellFixture::writeFile(dir.filePath("am_lexicon.tsv"), goodLexicon);
    SpellFixture::writeFile(dir.filePath("am_attested.bloom"), goodBloom);
    if (!GetParam().bytes.isNull())
        SpellFixture::writeFile(dir.filePath("am_forms.bin"), GetParam().bytes);
    const auto result = SpellResources::load(dir.path());
    if (GetParam().expected) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), *GetParam().expected);
    } else {
        EXPECT_TRUE(result.ok());
    }
}

const LoadError badForms {Kind::badFormat, "am_forms.bin"};
// A valid table has count fingerprints in strictly ascending order, followed by count one-byte
// weights; Two holds 3 and 9, then weights 1 and 2. Reversed or repeated fingerprints fail, and so
// do missing weights, a short header and a count far beyond the bytes present.
INSTANTIATE_TEST_SUITE_P(Files, FormsFileTest,
    testing::Values(FormsFileCase {"Absent", QByteArray(), std::nullopt},
        FormsFileCase {"Empty", formsHeader("MVXFORM1", 0), std::nullopt},
        FormsFileCase {"Two", formsHeader("MVXFORM1", 2) + prints({3, 9}) + "\x01\x02", std::nullopt},
        FormsFileCase {"Truncated", QByteArray("MVXFORM1"), badForms},
        FormsFileCase {"WrongMagic", formsHeader("MVXFORM2", 0), badForms},
        FormsFileCase {"WeightsMissing", formsHeader("MVXFORM1", 2) + prints({3, 9}), badForms},
        FormsFileCase {"HugeCount", formsHeader("MVXFORM1", ~0ull / 4) + prints({3}) + "\x01", badForms},
        FormsFileCase {"Unsorted", formsHeader("MVXFORM1", 2) + prints({9, 3}) + "\x01\x02", badForms},
        FormsFileCase {"Repeated", formsHeader("MVXFORM1", 2) + prints({3, 3}) + "\x01\x02", badForms}),
    [](const auto& info) { return std::string(info.param.name); });

// fromEntries merges repeated fingerprints and keeps the larger weight: ሰላም given 3 and then 7
// keeps 7, leaving two entries.
TEST(SpellResources, FormTableKeepsTheLargestWeightOfAFingerprint)
{
    const auto h = [](const char32_t* w) { return Ethiopic::scalarHash(w); };
    const AttestedForms built = AttestedForms::fromEntries({{AttestedForms::fingerprint(U"ሰላም"), 3},
        {AttestedForms::fingerprint(U"ቤት"), 9}, {AttestedForms::fingerprint(U"ሰላም"), 7}});
    const auto parsed = AttestedForms::parse(built.serialized());
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->size(), 2u);
    // weight() is asked with the full scalar hash of the word, while the entries were made from
    // fingerprints; a word that was never listed gives nullopt.
    EXPECT_EQ(parsed->weight(h(U"ሰላም")), std::optional<std::uint8_t>(7));
    EXPECT_EQ(parsed->weight(h(U"ቤት")), std::optional<std::uint8_t>(9));
    EXPECT_EQ(parsed->weight(h(U"ልጅ")), std::nullopt);
}

} // namespace

namespace {

TEST(HashSet64, HoldsEveryKeyThroughGrowth)
{
    HashSet64 set;
    EXPECT_FALSE(set.contains(7));
    // Keys that collide in the low bits, and the zero key that marks empty slots.
    for (std::uint64_t i = 0; i < 5000; ++i)
        set.insert(i << 40);
    // Inserting 5 << 40 a second time must not add an entry, so the size stays 5000.
    set.insert(5ull << 40);
    EXPECT_EQ(set.size(), 5000u);
    for (std::uint64_t i = 0; i < 5000; ++i)
        ASSERT_TRUE(set.contains(i << 40)) << i;
    // The key 0 went in as i = 0, so it must be found even though 0 also marks empty slots.
    EXPECT_TRUE(set.contains(0));
    // 5000 << 40 lies one step past the last inserted key.
    EXPECT_FALSE(set.contains(5000ull << 40));
    EXPECT_FALSE(set.contains(1));
}

} // namespace
