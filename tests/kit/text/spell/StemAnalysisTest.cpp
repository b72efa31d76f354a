#include "kit/text/spell/StemAnalysis.h"
#include "kit/text/spell/Ethiopic.h"

#include <QSet>

#include <gtest/gtest.h>

#include <set>

using StemAnalysis::Slice;

namespace {

struct StemCase {
    const char* word;
    bool verbal;
    const char* stem;
};

class StemExampleTest : public testing::TestWithParam<StemCase> { };

TEST_P(StemExampleTest, ProposesTheStem)
{
    const QStringList variants = StemAnalysis::variants(QString::fromUtf8(GetParam().word), GetParam().verbal);
    EXPECT_TRUE(variants.contains(QString::fromUtf8(GetParam().stem))) << qPrintable(variants.join(' '));
}

INSTANTIATE_TEST_SUITE_P(Examples, StemExampleTest,
    testing::Values(StemCase {"የቤቱ", false, "ቤቱ"}, StemCase {"የቤቱ", false, "ቤት"},
        StemCase {"ልጆች", false, "ልጅ"}, // ች after the o order
        StemCase {"ሰበሩ", false, "ሰበረ"}, // u order back to the first
        StemCase {"ሰበረች", false, "ሰበረ"}, // feminine ች after the first order
        StemCase {"ሰበርኩ", false, "ሰበረ"}, // perfect ending after the sixth
        StemCase {"ሰበራችሁ", false, "ሰበረ"}, // plural ending after the a order
        StemCase {"የሚሰብር", true, "ሰብር"}, StemCase {"ቤቷ", false, "ቤት"}, // labialised ending to the sixth order
        StemCase {"ያልተሰበረላቸው", true, "ሰበረ"})); // prefix, object suffix

TEST(StemAnalysis, SlicesComeInRuleOrder)
{
    const std::vector<Slice> expected {
        {0, 3, U'ቱ'}, {0, 3, U'ት'}, {0, 3, U'ተ'}, {1, 3, U'ቱ'}, {1, 3, U'ት'}, {1, 3, U'ተ'}};
    EXPECT_EQ(StemAnalysis::slices(U"የቤቱ", false), expected);
    EXPECT_EQ(StemAnalysis::variants("የቤቱ", false), (QStringList {"የቤት", "የቤተ", "ቤቱ", "ቤት", "ቤተ"}));
}

TEST(StemAnalysis, VerbalAnalysisStripsTwoPrefixesAndObjectSuffixes)
{
    // ይ + ሰብር + ልኝ.
    const QStringList stems = StemAnalysis::variants("ይሰብርልኝ", true);
    EXPECT_TRUE(stems.contains("ሰብር")) << qPrintable(stems.join(' '));
    EXPECT_TRUE(stems.contains("ይሰብር"));
    // ስለ + ተ + ሰበረ: the second prefix is looked for after the first.
    const QStringList second = StemAnalysis::variants("ስለተሰበረ", true);
    EXPECT_TRUE(second.contains("ሰበረ")) << qPrintable(second.join(' '));
    EXPECT_FALSE(StemAnalysis::variants("ተሰበረ", true).contains("በረ")) << "no second prefix without a first";
}

TEST(StemAnalysis, NounLevelNeverStripsVerbAffixes)
{
    for (const char* word : {"የሚሰብር", "ይሰብርልኝ", "ተሰበረ"}) {
        const std::u32string w = Ethiopic::scalars(QString::fromUtf8(word));
        for (const Slice& s : StemAnalysis::slices(w, false)) {
            const QString text = Ethiopic::fromScalars(StemAnalysis::text(w, s));
            EXPECT_NE(text, "ሰብር") << word;
            EXPECT_NE(text, "ሰበረ") << word;
        }
        EXPECT_NE(StemAnalysis::variants(QString::fromUtf8(word), false),
            StemAnalysis::variants(QString::fromUtf8(word), true))
            << word;
    }
}

TEST(StemAnalysis, ShortWordsAndAffixesAsLongAsTheWord)
{
    EXPECT_EQ(StemAnalysis::slices(U"ቤ", true), (std::vector<Slice> {{0, 1, U'ቤ'}}));
    EXPECT_TRUE(StemAnalysis::variants("ቤ", true).isEmpty());
    // "ስለ" is a prefix but as long as the word; "ዎች" a suffix as long as the span.
    for (const char32_t* word : {U"ስለ", U"ዎች", U"የ"})
        for (const Slice& s : StemAnalysis::slices(word, true))
            EXPECT_EQ(s.start, 0);
    for (const Slice& s : StemAnalysis::slices(U"ዎች", false))
        EXPECT_EQ(s.end, 2);
    // ጆች: the ending ች after ጆ would leave one scalar.
    for (const Slice& s : StemAnalysis::slices(U"ጆች", false))
        EXPECT_NE(s.last, U'ጅ');
}

TEST(StemAnalysis, CitationFormPastTheSyllabaryKeepsTheSyllable)
{
    // ፙ (u order) has its sixth order at U+135D, a combining mark outside the syllables.
    for (const Slice& s : StemAnalysis::slices(U"ሰበፙ", false))
        EXPECT_NE(s.last, char32_t(0x135D));
    EXPECT_TRUE(StemAnalysis::variants("ሰበፙ", false).contains("ሰበፘ")) << "the u-order rule still restores ፘ";
}

TEST(StemAnalysis, VariantsAreDistinctAndNeverTheWord)
{
    for (const char* word : {"የቤቱ", "ሰበራችሁ", "እንደሚሰብሩላቸው", "ልጆቻችን", "ሰበሩ", "ቤቱን", "ሰላም"}) {
        for (bool verbal : {false, true}) {
            const QStringList v = StemAnalysis::variants(QString::fromUtf8(word), verbal);
            EXPECT_FALSE(v.contains(QString::fromUtf8(word))) << word;
            EXPECT_EQ(QSet<QString>(v.begin(), v.end()).size(), v.size()) << word;
        }
    }
    // መርህ: the noun suffix ህ and the object suffix ህ both reach መር.
    const std::u32string w = U"መርህ";
    std::set<std::u32string> texts;
    size_t count = 0;
    for (const Slice& s : StemAnalysis::slices(w, true)) {
        texts.insert(StemAnalysis::text(w, s));
        ++count;
    }
    ASSERT_LT(texts.size(), count) << "the fixture must repeat a text";
    EXPECT_EQ(StemAnalysis::variants(w, true).size(), texts.size() - 1);
}

TEST(StemAnalysis, SliceHashMatchesItsText)
{
    const std::u32string w = U"ሰበራችሁ";
    for (const Slice& s : StemAnalysis::slices(w, true))
        EXPECT_EQ(StemAnalysis::hash(w, s), Ethiopic::scalarHash(StemAnalysis::text(w, s)));
}

} // namespace
