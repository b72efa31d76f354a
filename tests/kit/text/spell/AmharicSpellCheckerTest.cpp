#include "SpellFixture.h"

#include "kit/store/SharedStore.h"
#include "kit/store/UserWords.h"
#include "kit/text/LearnedCorrections.h"
#include "kit/text/spell/KnownWords.h"

#include <gtest/gtest.h>

using Flag = AmharicSpellChecker::Flag;

namespace {

class SpellCheckerTest : public testing::Test {
protected:
    void SetUp() override
    {
        fixture.reviewed = {{"ሰላም", 20}, {"ቤት", 15}, {"ልጅ", 12}, {"ሐሙስ", 10}, {"ከበሪ", 10}, {"ከበሮ", 10}, {"ተማሪ", 10}};
        for (const auto& [word, weight] : fixture.reviewed)
            fixture.lexicon.emplace_back(word, "canonical");
        fixture.attested = {"ኢትዮጵያ"};
    }

    std::shared_ptr<const AmharicSpellChecker> checker()
    {
        if (!loaded)
            loaded = fixture.load();
        return loaded;
    }

    std::optional<QStringList> suggest(const QString& word, const QSet<QString>& known = {})
    {
        return checker()->suggestions(word, known);
    }

    SpellFixture fixture;
    std::shared_ptr<const AmharicSpellChecker> loaded;
};

TEST_F(SpellCheckerTest, AcceptsKnownAttestedAndInflectedWords)
{
    for (const char* word : {"ሰላም", // reviewed
             "ኢትዮጵያ", // attested only
             "የሰላም", // reviewed stem after የ
             "ሰላምን", // and before ን
             "ልጆች", // ልጅ through the o-order plural
             "ሰሊ", "ቤቲ"}) // two syllables are never flagged
        EXPECT_EQ(suggest(QString::fromUtf8(word)), std::nullopt) << word;
}

TEST_F(SpellCheckerTest, FlagsAVowelSlipUnlessTheWordIsKnown)
{
    EXPECT_EQ(suggest("ሰሊም"), QStringList {"ሰላም"});
    EXPECT_EQ(suggest("ሰሊም", {"ሰሊም"}), std::nullopt);
    // A known stem counts too, matched exactly.
    EXPECT_EQ(suggest("የሰሊም", {"ሰሊም"}), std::nullopt);
    EXPECT_NE(suggest("ሰሊም", {"ሰሊም "}), std::nullopt);
}

TEST_F(SpellCheckerTest, KnownWordsComeFromEveryUserSource)
{
    UserWords::addToDictionary("ሰሊም");
    UserWords::keepSpelling("ቤቴት");
    LearnedCorrections::learn("ሰላም ልጅ", "ሰላም ልጆዥ");
    const QSet<QString> known = KnownWords::read();
    EXPECT_TRUE(known.contains("ሰሊም"));
    EXPECT_TRUE(known.contains("ቤቴት"));
    EXPECT_TRUE(known.contains("ልጆዥ"));
    EXPECT_FALSE(known.contains("ልጅ"));
    EXPECT_TRUE(checker()->check("ሰሊም ቤቴት ልጆዥ", known).isEmpty());
    // Rebuilt on every call: a cleared source drops out at once.
    UserWords::clearKeptSpellings();
    EXPECT_FALSE(KnownWords::read().contains("ቤቴት"));
}

TEST_F(SpellCheckerTest, KeptSpellingsAreTrimmedAndStoredOnce)
{
    UserWords::keepSpelling("  ሰሊም\n");
    UserWords::keepSpelling("ሰሊም");
    UserWords::keepSpelling(" \t\n");
    EXPECT_EQ(UserWords::load().keptSpellings, QStringList {"ሰሊም"});
    UserWords::clearKeptSpellings();
    EXPECT_TRUE(UserWords::load().keptSpellings.isEmpty());
    EXPECT_FALSE(SharedStore::store().contains(SharedStore::Key::spellKeptWords.key()));
}

TEST_F(SpellCheckerTest, TokensNextToAsciiLettersOrDigitsAreSkipped)
{
    struct Case {
        const char* text;
        qsizetype location; // -1: not flagged
    };
    for (const Case& c : {Case {"ሰሊምabc", -1}, Case {"GPTሰሊም", -1}, Case {"ሰሊም4", -1}, Case {"ሰሊም።", 0},
             Case {"ሰሊም abc", 0}, Case {"éሰሊም", 1}, Case {"(ሰሊም)", 1}, Case {"፣ሰሊም", 1}}) {
        const auto flags = checker()->check(QString::fromUtf8(c.text), {});
        if (c.location < 0) {
            EXPECT_TRUE(flags.isEmpty()) << c.text;
        } else {
            ASSERT_EQ(flags.size(), 1) << c.text;
            EXPECT_EQ(flags[0], (Flag {c.location, 3, "ሰሊም", {"ሰላም"}})) << c.text;
        }
    }
}

TEST_F(SpellCheckerTest, RangesCountUtf16Units)
{
    const auto flags = checker()->check("😀 ሰሊም ሰላም, ቤቴ ተማሬ\nሰሊም", {});
    ASSERT_EQ(flags.size(), 3);
    EXPECT_EQ(flags[0], (Flag {3, 3, "ሰሊም", {"ሰላም"}}));
    EXPECT_EQ(flags[1].location, 15);
    EXPECT_EQ(flags[1].word, "ተማሬ");
    EXPECT_EQ(flags[2].location, 19);
    EXPECT_TRUE(checker()->check("no Ethiopic here 123", {}).isEmpty());
}

TEST_F(SpellCheckerTest, EqualScoresComeInCodePointOrder)
{
    // ከበሬ is one vowel slip from both ከበሪ and ከበሮ, both weighted 10: ሪ (U+122A) before ሮ (U+122E).
    EXPECT_EQ(suggest("ከበሬ"), (QStringList {"ከበሪ", "ከበሮ"}));
}

TEST_F(SpellCheckerTest, RankOrdersBeforeCodePoints)
{
    fixture.reviewed = {{"ከበሪ", 10}, {"ከበሮ", 11}};
    EXPECT_EQ(suggest("ከበሬ"), (QStringList {"ከበሮ", "ከበሪ"}));
}

TEST_F(SpellCheckerTest, DeletionSparesTheFirstAndLastTwoSyllables)
{
    EXPECT_EQ(suggest("ሰጉላም"), QStringList {"ሰላም"}); // second syllable
    EXPECT_EQ(suggest("ጉሰላም"), std::nullopt); // first
    EXPECT_EQ(suggest("ሰላጉም"), std::nullopt); // second to last
}

TEST_F(SpellCheckerTest, LexiconSpellingKeepsAffixes)
{
    // ሃሙስ folds to ሀሙስ, whose one canonical spelling is ሐሙስ; the prefix and suffix stay.
    EXPECT_EQ(suggest("ሃሙስ").value_or(QStringList {}).value(0), "ሐሙስ");
    EXPECT_EQ(suggest("የሃሙስን").value_or(QStringList {}).value(0), "የሐሙስን");
}

TEST_F(SpellCheckerTest, AtMostThreeSuggestions)
{
    fixture.reviewed = {{"ከበሪ", 10}, {"ከበሮ", 10}, {"ከበራ", 10}, {"ከበሩ", 10}, {"ከበሯ", 10}};
    const auto proposals = suggest("ከበሬ");
    ASSERT_TRUE(proposals.has_value());
    EXPECT_EQ(*proposals, (QStringList {"ከበሩ", "ከበሪ", "ከበራ"}));
}

struct RankCase {
    qint64 weight;
    bool flagged;
};

class TrustedRankTest : public SpellCheckerTest, public testing::WithParamInterface<RankCase> { };

TEST_P(TrustedRankTest, WeakProposalsRaiseNoFlag)
{
    fixture.reviewed = {{"ሰማይ", GetParam().weight}};
    EXPECT_EQ(suggest("ሰሚይ").has_value(), GetParam().flagged);
}

INSTANTIATE_TEST_SUITE_P(Weights, TrustedRankTest, testing::Values(RankCase {7, false}, RankCase {8, true}),
    [](const auto& info) { return "weight" + std::to_string(info.param.weight); });

struct SplitCase {
    qint64 leftWeight;
    qint64 rightWeight;
    bool split;
};

class WordSplitTest : public SpellCheckerTest, public testing::WithParamInterface<SplitCase> { };

TEST_P(WordSplitTest, SplitsOnlyBetweenWellWeightedWords)
{
    fixture.reviewed = {{"ሰላም", GetParam().leftWeight}, {"ተማሪ", GetParam().rightWeight}};
    const auto proposals = suggest("ሰላምተማሪ");
    if (GetParam().split) {
        ASSERT_TRUE(proposals.has_value());
        EXPECT_EQ(*proposals, QStringList {"ሰላም ተማሪ"});
    } else {
        EXPECT_FALSE(proposals.has_value() && proposals->contains("ሰላም ተማሪ"));
    }
}

INSTANTIATE_TEST_SUITE_P(Weights, WordSplitTest,
    testing::Values(SplitCase {10, 10, true}, SplitCase {9, 30, false}, SplitCase {30, 9, false}),
    [](const auto& info) {
        return "left" + std::to_string(info.param.leftWeight) + "right" + std::to_string(info.param.rightWeight);
    });

TEST_F(SpellCheckerTest, AConsonantSlipIsCorrected)
{
    // ላ → ና keeps the vowel and changes the consonant; ሰ → ሠ would be a spelling variant instead.
    EXPECT_EQ(suggest("ሰናም"), QStringList {"ሰላም"});
    EXPECT_EQ(suggest("ተማሪ"), std::nullopt);
    EXPECT_EQ(suggest("ተሟሪ"), QStringList {"ተማሪ"});
}

struct InflectedCase {
    const char* name;
    QStringList attested;
    std::optional<QStringList> expected;
};

class InflectedProposalTest : public SpellCheckerTest, public testing::WithParamInterface<InflectedCase> { };

TEST_P(InflectedProposalTest, AnInflectedProposalMustBeAttested)
{
    // የሰሊምን is a slip of የሰላምን, whose stem ሰላም is reviewed; the form itself must be attested to
    // be proposed, or the checker would propose words it does not know.
    fixture.attested = GetParam().attested;
    EXPECT_EQ(suggest("የሰሊምን"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, InflectedProposalTest,
    testing::Values(
        InflectedCase {"Unattested", {}, std::nullopt}, InflectedCase {"Attested", {"የሰላምን"}, QStringList {"የሰላምን"}}),
    [](const auto& info) { return std::string(info.param.name); });

class AttestedFormsTest : public SpellCheckerTest {
protected:
    void SetUp() override
    {
        SpellCheckerTest::SetUp();
        // ሰንጠረዥ (table) and ይፈጥራል (it creates) are not reviewed, only attested, with their frequency proxies.
        fixture.forms = {{"ሰንጠረዥ", 40}, {"ይፈጥራል", 12}, {"ሰንጠረዦች", 40}, {"ከበሩ", 3}, {"ከበራ", 200}};
    }
};

TEST_F(AttestedFormsTest, SlipsOfAttestedFormsAreFlaggedAndCorrected)
{
    EXPECT_EQ(suggest("ሰንጠረዥ"), std::nullopt);
    EXPECT_EQ(suggest("ሰንጥረዥ"), QStringList {"ሰንጠረዥ"});
    EXPECT_EQ(suggest("ይፈጥርል"), QStringList {"ይፈጥራል"});
    EXPECT_EQ(suggest("ሰንጠረጆች"), QStringList {"ሰንጠረዦች"});
}

TEST_F(AttestedFormsTest, ReviewedWordsComeBeforeAttestedFormsAndCommonerFormsFirst)
{
    // ከበሬ is one vowel from the reviewed ከበሪ and ከበሮ and from the attested-only ከበራ and ከበሩ.
    // A rare attested form (ከበሩ, proxy 3) comes after the reviewed words; a form with a large
    // family of its own (ከበራ, proxy 200) before them.
    EXPECT_EQ(suggest("ከበሬ"), (QStringList {"ከበራ", "ከበሪ", "ከበሮ"}));
    fixture.forms.back().second = 3;
    loaded.reset();
    EXPECT_EQ(suggest("ከበሬ"), (QStringList {"ከበሪ", "ከበሮ", "ከበሩ"}));
    fixture.forms.back().second = 200;
    fixture.reviewed = {{"ሰማይ", 10}};
    loaded.reset();
    EXPECT_EQ(suggest("ከበሬ"), (QStringList {"ከበራ", "ከበሩ"}));
}

TEST_F(AttestedFormsTest, AFilterHitAloneIsNotProposed)
{
    // ሳምንት is only in the filter, as a false positive would be, not in the form table: it is never
    // proposed (nor flagged here, having no proposal). A form of the table is, even one alone.
    fixture.forms = {{"ሰንጠረዥ", 1}};
    fixture.attested = {"ሳምንት"};
    EXPECT_EQ(suggest("ሳምንት"), std::nullopt);
    EXPECT_EQ(suggest("ሳምኖት"), std::nullopt);
    EXPECT_EQ(suggest("ሰንጥረዥ"), QStringList {"ሰንጠረዥ"});
}

TEST_F(AttestedFormsTest, AnAttestedStemExcusesPlainAffixesAndTheDefiniteVowelOnly)
{
    // With the form table, ሰንጠረዥ excuses its affixed forms and ሰንጠረዡ (the table), but not
    // another vowel on its last syllable: ሰንጠረዢ is a slip.
    struct Case {
        const char* word;
        std::optional<QStringList> expected;
    };
    for (const Case& c : {Case {"የሰንጠረዥ", std::nullopt}, Case {"ሰንጠረዥም", std::nullopt}, Case {"ሰንጠረዡ", std::nullopt},
             Case {"ሰንጠረዡን", std::nullopt}, Case {"ሰንጠረዢ", QStringList {"ሰንጠረዥ"}}})
        EXPECT_EQ(suggest(QString::fromUtf8(c.word)), c.expected) << c.word;
}

TEST_F(AttestedFormsTest, AStemExcusesAnUnlistedFormOnlyWithAFamilyOfItsOwn)
{
    // With the form table, an unlisted form is a word through a stem of three syllables or more,
    // reviewed or attested with a family (proxy 20 or more), and plain affixes. A stray form of the
    // list (ወረቀ, proxy 5), a two-syllable stem (ቤት) or a filter hit alone (ሳምንት) excuses nothing.
    fixture.forms.emplace_back("ወረቀ", 5);
    fixture.forms.emplace_back("ወረቀት", 60);
    fixture.attested.append("ሳምንት");
    struct Case {
        const char* word;
        bool acceptable;
    };
    for (const Case& c : {Case {"ሰንጠረዥም", true}, Case {"የተማሪ", true}, Case {"ወረቀትም", true}, Case {"ወረቀኝ", false},
             Case {"ቤትም", false}, Case {"ሳምንት", false}})
        EXPECT_EQ(checker()->isAcceptable(QString::fromUtf8(c.word), {}), c.acceptable) << c.word;
    EXPECT_EQ(suggest("ወረቀኝ"), QStringList {"ወረቀት"});
    // Without the table, the filter and every stem of two syllables or more still count.
    fixture.forms.clear();
    fixture.attested.append("ወረቀ");
    loaded.reset();
    for (const char* word : {"ወረቀኝ", "ቤትም", "ሳምንት"})
        EXPECT_TRUE(checker()->isAcceptable(QString::fromUtf8(word), {})) << word;
}

TEST_F(AttestedFormsTest, TheLexiconSpellingIsProposedOnlyWhereTheCheckerAcceptsIt)
{
    // ሰው is the canonical spelling of ሠው. With the form table, its affixed form የሰውን is a word
    // only when attested (a two-syllable stem excuses nothing), so only then is it proposed.
    fixture.reviewed.emplace_back("ሰው", 10);
    fixture.lexicon.emplace_back("ሰው", "canonical");
    const auto proposals = suggest("የሠውን");
    EXPECT_FALSE(proposals && proposals->contains("የሰውን")) << qPrintable(proposals.value_or(QStringList {}).join(' '));
    fixture.forms.emplace_back("የሰውን", 30);
    loaded.reset();
    EXPECT_EQ(suggest("የሠውን").value_or(QStringList {}).value(0), "የሰውን");
}

TEST_F(SpellCheckerTest, RankUsesStemsOfEveryPart)
{
    EXPECT_EQ(checker()->rank("ሰላም"), 20);
    EXPECT_EQ(checker()->rank("የሰላም"), 20);
    EXPECT_EQ(checker()->rank("ልጅ  ሰላም"), 20);
    EXPECT_EQ(checker()->rank("ዝዝዝ"), 0);
    EXPECT_EQ(checker()->rank("   "), 0);
}

} // namespace
