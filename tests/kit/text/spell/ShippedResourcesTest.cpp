// The resources that ship with the program: they are found and load, agree with aspell, and are
// exactly what the resource builder makes from its inputs.
#include "ExternalTool.h"
#include "RunTask.h"
#include "TestHome.h"

#include "kit/text/spell/AmharicSpellChecker.h"
#include "kit/text/spell/Ethiopic.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Loads the shipped resource folder once per test program through a function-local static, so
// every test shares one checker. A failure to find or load the folder is recorded against
// whichever test calls this first; after that it returns nullptr, and each test stops at its own
// ASSERT_NE.
std::shared_ptr<const AmharicSpellChecker> shipped()
{
    static const auto checker = [] {
        const QString dir = SpellResources::directory();
        EXPECT_FALSE(dir.isEmpty()) << "no share/meravox/spell beside the test's folder";
        auto loaded = AmharicSpellChecker::load(dir);
        EXPECT_TRUE(loaded.ok()) << qPrintable(loaded.ok() ? QString() : loaded.error().description());
        return loaded.ok() ? loaded.value() : nullptr;
    }();
    return checker;
}

TEST(ShippedResources, SharedCheckerLoadsThem)
{
    // runTask drives the task from shared() to completion; a null result means the shared checker
    // could not be loaded.
    const auto checker = runTask(AmharicSpellChecker::shared());
    ASSERT_NE(checker, nullptr);
    EXPECT_GT(checker->resources().reviewed().size(), 10000);
    // A second request must return the very same object, not just an equal one, so the shared
    // checker is built only once.
    EXPECT_EQ(runTask(AmharicSpellChecker::shared()), checker);
}

TEST(ShippedResources, AspellWordsAreNotFlagged)
{
    ASSERT_NE(shipped(), nullptr);
    // Dumps aspell's Amharic master list, one entry per line; an entry may carry affix flags after
    // a slash, which section() strips below.
    const QStringList words = mustRun("aspell", {"-l", "am", "dump", "master"}).split('\n', Qt::SkipEmptyParts);
    ASSERT_GT(words.size(), 10000);
    QStringList sample;
    // Taking every 41st entry keeps the text short: 10001 entries give 244 words. All of them are
    // checked in one call, which must raise no flag.
    for (qsizetype i = 0; i < words.size(); i += 41)
        sample.append(words[i].section('/', 0, 0));
    EXPECT_EQ(shipped()->check(sample.join(' '), {}), QList<AmharicSpellChecker::Flag> {});
}

TEST(ShippedResources, VowelSlipOfACommonWordIsFlagged)
{
    ASSERT_NE(shipped(), nullptr);
    // ቀለም (colour) appears in the translations the weights come from; ቀሊም is one vowel away.
    ASSERT_GT(shipped()->resources().reviewed().value("ቀለም"), 10);
    // The slip is not a known word, so proposals exist, and the common word must be ranked first
    // among them.
    const auto proposals = shipped()->suggestions("ቀሊም", {});
    ASSERT_TRUE(proposals.has_value());
    EXPECT_EQ(proposals->first(), "ቀለም");
}

TEST(ShippedResources, SlipsOfWordsOutsideTheReviewedListAreCorrected)
{
    ASSERT_NE(shipped(), nullptr);
    // ሰንጠረዥ (table) and ይፈጥራል (it creates) are not in aspell's list; the large attested list
    // knows them and their inflections.
    struct Case {
        const char* slip;
        const char* word;
    };
    for (const Case& c : {Case {"ሰንጥረዥ", "ሰንጠረዥ"}, Case {"ይፈጥርል", "ይፈጥራል"}}) {
        // The word is absent from the reviewed list and still draws no proposals, so it is
        // accepted through the other resources; its slip must then be corrected to it.
        EXPECT_FALSE(shipped()->resources().reviewed().contains(c.word)) << c.word;
        EXPECT_EQ(shipped()->suggestions(c.word, {}), std::nullopt) << c.word;
        const auto proposals = shipped()->suggestions(c.slip, {});
        ASSERT_TRUE(proposals.has_value()) << c.slip;
        EXPECT_EQ(proposals->first(), c.word) << c.slip;
    }
}

// Ordinary prose of several kinds, written for this test (none of it is an input of the builder).
const QString prose = QString::fromUtf8(
    "ኢትዮጵያ በአፍሪካ ቀንድ የምትገኝ ጥንታዊ ሀገር ናት። ሕዝቧ ከሰማንያ በላይ በሆኑ ቋንቋዎች ይናገራል፤ አማርኛ ግን የፌዴራል መንግሥቱ የሥራ ቋንቋ ነው። በገጠር የሚኖሩ አብዛኞቹ "
    "ሰዎች በግብርና ይተዳደራሉ። ቡና ከሀገሪቱ ዋና ዋና የውጭ ንግድ ምርቶች አንዱ ሲሆን በብዙ ቤቶች ውስጥ የቡና ሥነ ሥርዓት በየቀኑ ይካሄዳል። ልጆች ጠዋት ወደ ትምህርት ቤት "
    "ይሄዳሉ፤ ከሰዓት በኋላ ደግሞ ወላጆቻቸውን በቤት ውስጥ ሥራ ያግዛሉ። በከተሞች ግን ብዙ ወጣቶች በመሥሪያ ቤቶችና በፋብሪካዎች ተቀጥረው ይሠራሉ። ባለፉት ዓመታት መንገዶች፣ "
    "ትምህርት ቤቶችና ሆስፒታሎች በብዛት ተሠርተዋል። ይሁን እንጂ የውሃና የመብራት አገልግሎት ገና ብዙ ሰዎችን አልደረሰም። መንግሥትና ሕዝቡ በጋራ ቢሠሩ ችግሮቹ ቀስ በቀስ እንደሚፈቱ "
    "ብዙዎች ያምናሉ። "
    "ትናንት ማታ ከጓደኛዬ ጋር ወደ ሲኒማ ቤት ሄድን። ፊልሙ ረጅም ቢሆንም በጣም አስደሳች ነበር። ከፊልሙ በኋላ በአቅራቢያው ባለ ምግብ ቤት እራት በላን፤ ጓደኛዬ ስለ አዲሱ ሥራው "
    "ብዙ ነገር አጫወተኝ። ወደ ቤት ስንመለስ ዝናብ መዝነብ ጀመረ፤ ታክሲ ስላላገኘን በእግራችን ተጓዝን። ቤት ስደርስ ልብሴ በሙሉ ርሶ ነበር፤ ሆኖም ምሽቱ ደስ የሚል ነበር። "
    "ሰላም ነው ዛሬ ጠዋት ወደ ገበያ ሄጄ አትክልትና ፍራፍሬ ገዛሁ። ነገ ከሰዓት በኋላ ስብሰባ ስላለን ሪፖርቱን ዛሬ ማታ ጨርሼ እልክልሃለሁ። ልጆቹ ትምህርት ቤት ከገቡ በኋላ ቡና "
    "አፍልተን ስለ ጉዞው እንነጋገራለን። መምህራቸውም ሰንጠረዡን በሰሌዳው ላይ ሳለ። ");

TEST(ShippedResources, OrdinaryProseKeepsItsWordsAndItsSlipsGetTheRightWordFirst)
{
    ASSERT_NE(shipped(), nullptr);
    EXPECT_EQ(shipped()->check(prose, {}), QList<AmharicSpellChecker::Flag> {});
    // One syllable slipped in each; ውስጥ must beat the rare form ውለጥ one vowel from the slip.
    struct Case {
        const char* word;
        const char* slip;
    };
    for (const Case& c :
        {Case {"ይተዳደራሉ", "ይተዳደሩሉ"}, Case {"ውስጥ", "ውልጥ"}, Case {"ይሄዳሉ", "ይሄደሉ"}, Case {"ሆስፒታሎች", "ሆስፒታሊች"},
            Case {"አስደሳች", "አስደሳቺ"}, Case {"ስንመለስ", "ስንመላስ"}, Case {"እንነጋገራለን", "እንነጋገሬለን"}}) {
        const QString word = QString::fromUtf8(c.word);
        const QString slip = QString::fromUtf8(c.slip);
        // Each case starts again from the untouched prose and replaces only the first occurrence
        // of the word, so the text holds exactly one slip.
        QString text = prose;
        const qsizetype at = text.indexOf(word);
        ASSERT_GE(at, 0) << c.word;
        text.replace(at, word.size(), slip);
        const QList<AmharicSpellChecker::Flag> flags = shipped()->check(text, {});
        // Exactly one flag shows that the slip is caught and that no word near it is disturbed.
        ASSERT_EQ(flags.size(), 1) << c.slip;
        // The location is the slip's QString index, the same offset at which it was put in.
        EXPECT_EQ(flags[0].location, at) << c.slip;
        EXPECT_EQ(flags[0].word, slip);
        // value(0) yields an empty string when there are no suggestions, so an empty list fails
        // the comparison instead of reading past the end.
        EXPECT_EQ(flags[0].suggestions.value(0), word) << c.slip;
    }
}

TEST(ShippedResources, FilterFalsePositiveRateIsLow)
{
    ASSERT_NE(shipped(), nullptr);
    // Random five-syllable strings are almost never Amharic words.
    QRandomGenerator random(7);
    // The fixed seed makes every run draw the same words, so the count is repeatable.
    int hits = 0;
    const int trials = 20000;
    for (int i = 0; i < trials; ++i) {
        std::u32string word;
        while (word.size() < 5) {
            // bounded(n) gives 0 to n-1, so adding it to Ethiopic::first covers first through last
            // inclusive; code points that are not assigned syllables are drawn again.
            const char32_t c = Ethiopic::first + char32_t(random.bounded(int(Ethiopic::last - Ethiopic::first + 1)));
            if (Ethiopic::isAssignedSyllable(c))
                word.push_back(c);
        }
        // Only the attested filter is probed here, so each hit is a false positive of that filter
        // alone.
        hits += shipped()->resources().attested().contains(Ethiopic::fromScalars(word)) ? 1 : 0;
    }
    // With 20000 trials the limit is 20000 * 3 / 1000 = 60 hits.
    EXPECT_LE(hits, trials * 3 / 1000) << "more than 0.3 % of random strings pass the filter";
}

TEST(ShippedResources, BuilderReproducesThem)
{
    // The builder binary comes from the build tree and the script from the source tree; the script
    // finds the binary through the SPELLBUILD variable set below.
    const QString builder = TestHome::binaryPath("bin/spellbuild");
    ASSERT_TRUE(QFile::exists(builder)) << qPrintable(builder);
    QTemporaryDir out;
    ToolOptions options;
    options.environment = QProcessEnvironment::systemEnvironment();
    options.environment.insert("SPELLBUILD", builder);
    mustRun(TestHome::sourcePath("tools/spellbuild/build-resources"), {"--out", out.path()}, options);
    QFile builtInputs(out.filePath("inputs.sha256"));
    QFile committedInputs(TestHome::sourcePath("resources/spell/inputs.sha256"));
    ASSERT_TRUE(builtInputs.open(QIODevice::ReadOnly));
    ASSERT_TRUE(committedInputs.open(QIODevice::ReadOnly));
    // inputs.sha256 records the inputs a build used. When this machine's inputs differ, a byte
    // mismatch below would say nothing about the builder, so the test is skipped instead.
    if (builtInputs.readAll() != committedInputs.readAll())
        GTEST_SKIP() << "the word list or corpus packages on this machine differ from those the committed "
                        "resources were built from; rebuild them with tools/spellbuild/build-resources";
    for (const char* name : {"am_reviewed.tsv", "am_lexicon.tsv", "am_attested.bloom", "am_forms.bin"}) {
        QFile built(out.filePath(name));
        QFile committed(TestHome::sourcePath(QStringLiteral("resources/spell/") + name));
        ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << name;
        ASSERT_TRUE(committed.open(QIODevice::ReadOnly)) << name;
        // A plain boolean check reports only the file name on a mismatch, not the contents of both
        // files.
        EXPECT_TRUE(built.readAll() == committed.readAll()) << name << " differs from a fresh build";
    }
}

} // namespace
