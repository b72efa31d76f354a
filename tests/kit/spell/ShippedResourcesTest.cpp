// The resources that ship with the program: they are found and load, agree with aspell, and are
// exactly what the resource builder makes from its inputs.
#include "ExternalTool.h"
#include "RunTask.h"
#include "TestHome.h"

#include "text/spell/AmharicSpellChecker.h"
#include "text/spell/Ethiopic.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The static lambda loads the shipped resources once, on the first call; later calls share that
// checker, or null if loading failed.
std::shared_ptr<const AmharicSpellChecker> shipped()
{
    static const auto checker = [] {
        const QString dir = AmharicSpellChecker::resourceDirectory();
        EXPECT_FALSE(dir.isEmpty()) << "no share/meravox/spell beside the test's folder";
        auto loaded = AmharicSpellChecker::load(dir);
        EXPECT_TRUE(loaded.ok()) << qPrintable(loaded.ok() ? QString() : loaded.error().description());
        return loaded.ok() ? loaded.value() : nullptr;
    }();
    return checker;
}

TEST(ShippedResources, SharedCheckerLoadsThem)
{
    // runTask waits for the shared load; a second call must return the very same object.
    const auto checker = runTask(AmharicSpellChecker::shared());
    ASSERT_NE(checker, nullptr);
    EXPECT_GT(checker->reviewed().size(), 10000);
    EXPECT_EQ(runTask(AmharicSpellChecker::shared()), checker);
}

TEST(ShippedResources, AspellWordsAreNotFlagged)
{
    ASSERT_NE(shipped(), nullptr);
    // aspell's master dump gives one word per line, possibly with affix flags after a '/' that
    // section removes below.
    const QStringList words = mustRun("aspell", {"-l", "am", "dump", "master"}).split('\n', Qt::SkipEmptyParts);
    ASSERT_GT(words.size(), 10000);
    QStringList sample;
    // Every 41st word keeps the check quick while still ranging over the whole list.
    for (qsizetype i = 0; i < words.size(); i += 41)
        sample.append(words[i].section('/', 0, 0));
    // No flags at all may come back for the joined sample.
    EXPECT_EQ(shipped()->check(sample.join(' '), {}), QList<AmharicSpellChecker::Flag> {});
}

TEST(ShippedResources, VowelSlipOfACommonWordIsFlagged)
{
    ASSERT_NE(shipped(), nullptr);
    // ቀለም (colour) appears in the translations the weights come from; ቀሊም is one vowel away.
    ASSERT_GT(shipped()->reviewed().value("ቀለም"), 10);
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
        EXPECT_FALSE(shipped()->reviewed().contains(c.word)) << c.word;
        // A nullopt result for the correct word shows it is accepted as written, before its slip
        // is checked.
        EXPECT_EQ(shipped()->suggestions(c.word, {}), std::nullopt) << c.word;
        const auto proposals = shipped()->suggestions(c.slip, {});
        ASSERT_TRUE(proposals.has_value()) << c.slip;
        EXPECT_EQ(proposals->first(), c.word) << c.slip;
    }
}

TEST(ShippedResources, FilterFalsePositiveRateIsLow)
{
    ASSERT_NE(shipped(), nullptr);
    // Random five-syllable strings are almost never Amharic words.
    QRandomGenerator random(7);
    int hits = 0;
    const int trials = 20000;
    for (int i = 0; i < trials; ++i) {
        std::u32string word;
        while (word.size() < 5) {
            // Draws uniformly over the Ethiopic range and retries unassigned code points, so each
            // word has exactly five syllables.
            const char32_t c = Ethiopic::first + char32_t(random.bounded(int(Ethiopic::last - Ethiopic::first + 1)));
            if (Ethiopic::isAssignedSyllable(c))
                word.push_back(c);
        }
        hits += shipped()->attested().contains(Ethiopic::fromScalars(word)) ? 1 : 0;
    }
    // 0.3 % of 20 000 trials allows at most 60 hits.
    EXPECT_LE(hits, trials * 3 / 1000) << "more than 0.3 % of random strings pass the filter";
}

TEST(ShippedResources, BuilderReproducesThem)
{
    const QString builder = TestHome::binaryPath("bin/spellbuild");
    ASSERT_TRUE(QFile::exists(builder)) << qPrintable(builder);
    QTemporaryDir out;
    ToolOptions options;
    options.environment = QProcessEnvironment::systemEnvironment();
    options.environment.insert("SPELLBUILD", builder);
    // The script finds the freshly built binary through SPELLBUILD and writes all outputs into the
    // temporary folder.
    mustRun(TestHome::sourcePath("tools/spellbuild/build-resources"), {"--out", out.path()}, options);
    QFile builtInputs(out.filePath("inputs.sha256"));
    QFile committedInputs(TestHome::sourcePath("resources/spell/inputs.sha256"));
    ASSERT_TRUE(builtInputs.open(QIODevice::ReadOnly));
    ASSERT_TRUE(committedInputs.open(QIODevice::ReadOnly));
    // Differing input hashes mean the local packages differ, so byte comparison would fail for
    // reasons outside the builder.
    if (builtInputs.readAll() != committedInputs.readAll())
        GTEST_SKIP() << "the word list or corpus packages on this machine differ from those the committed "
                        "resources were built from; rebuild them with tools/spellbuild/build-resources";
    for (const char* name : {"am_reviewed.tsv", "am_lexicon.tsv", "am_attested.bloom", "am_forms.bin"}) {
        QFile built(out.filePath(name));
        QFile committed(TestHome::sourcePath(QStringLiteral("resources/spell/") + name));
        ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << name;
        ASSERT_TRUE(committed.open(QIODevice::ReadOnly)) << name;
        // The comparison is byte for byte, so any change in ordering or encoding in the builder
        // fails here.
        EXPECT_TRUE(built.readAll() == committed.readAll()) << name << " differs from a fresh build";
    }
}

} // namespace
