/*
 * Tests for the learned-correction model. learn() aligns a raw and an edited transcript word by
 * word and records each one-for-one substitution with its neighbouring words. apply() rewrites
 * text once a pair has enough runs, and load() and knownRightWords() read the JSON file at
 * modelPath(). The helpers write that file directly through LearnedModelFile::encode, so a test
 * can start from any model, and each call is checked against the file as it is at that moment.
 * Damaged files are moved aside, and parallel processes must not lose each other's pairs.
 */
#include "kit/text/LearnedCorrections.h"
#include "TestHome.h"
#include "kit/text/LearnedModelFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace LearnedCorrections;

namespace {

// Epoch of the on-disk timestamps: lastSeen is stored as seconds since the start of 2001 UTC, as
// the first learn test checks.
const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());

QString backupPath()
{
    // The backup sits beside the model file, in whatever folder modelPath() resolves to.
    return QFileInfo(modelPath()).absolutePath() + QStringLiteral("/learned_model.json.bak");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A fatal assertion in a void helper returns only from this helper; the calling test goes on,
    // with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty bytes, so comparisons against expected contents
    // fail instead of erroring.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The default lastSeen is a fixed 700 000 000 seconds after the 2001 epoch, so recency ordering is
// set by the test and not by the clock.
Pair pair(const QString& wrong, const QString& right, qint64 count, QList<Context> contexts = {},
    QDateTime lastSeen = reference.addSecs(700'000'000))
{
    // Aggregate order: wrong, right, contexts, count, lastSeen.
    return Pair {wrong, right, std::move(contexts), count, lastSeen};
}

void store(const QList<Pair>& pairs)
{
    // Version 1 matches what learn() itself writes, as the first test checks.
    writeFile(modelPath(), LearnedModelFile::encode(Model {1, pairs}));
}

void learnTimes(int times, const QString& raw, const QString& edited)
{
    for (int i = 0; i < times; ++i)
        learn(raw, edited);
}

// Shorthand for building QStrings from UTF-8 literals, which carry the Ethiopic test words.
QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(LearnedCorrectionsLearn, RecordsOneWordSubstitutionWithItsContext)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // Only the second word differs, so one pair ዓለም→አለም is learned; its context is the previous
    // word ሰላም with no next word, since the change ends the text.
    learn(s("ሰላም ዓለም"), s("ሰላም አለም"));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    const Model model = load();
    EXPECT_EQ(model.version, 1);
    ASSERT_EQ(model.pairs.size(), 1);
    const Pair& p = model.pairs[0];
    EXPECT_EQ(p.wrong, s("ዓለም"));
    EXPECT_EQ(p.right, s("አለም"));
    EXPECT_EQ(p.count, 1);
    EXPECT_EQ(p.contexts, (QList<Context> {{s("ሰላም"), std::nullopt}}));

    // On disk: seconds since 2001 with a fraction, and an absent neighbour left out.
    const QJsonObject stored = QJsonDocument::fromJson(readFile(modelPath())).object();
    EXPECT_EQ(stored.value("version").toInt(), 1);
    const QJsonObject onDisk = stored.value("pairs").toArray().at(0).toObject();
    const double lastSeen = onDisk.value("lastSeen").toDouble();
    // The stored time must fall between the clock readings taken around learn(), converted to
    // seconds since the 2001 epoch, with a millisecond of slack for rounding.
    EXPECT_GE(lastSeen, (before - reference.toMSecsSinceEpoch()) / 1000.0 - 0.001);
    EXPECT_LE(lastSeen, (after - reference.toMSecsSinceEpoch()) / 1000.0 + 0.001);
    const QJsonObject context = onDisk.value("contexts").toArray().at(0).toObject();
    EXPECT_EQ(context.value("prev").toString(), s("ሰላም"));
    EXPECT_FALSE(context.contains("next"));
    // count is read as a double because JSON numbers have no separate integer type.
    EXPECT_EQ(onDisk.value("count").toDouble(), 1.0);
}

TEST(LearnedCorrectionsLearn, EditsThatTeachNothingLeaveNoFile)
{
    // No edit here is a one-for-one swap of a single word between unchanged text, so no file may
    // be created at all.
    const char* edits[][2] = {
        {"ሰላም ዓለም", "ሰላም ዓለም"}, // unchanged
        {"ሰላም ዓለም።", "ሰላም፣ ዓለም"}, // punctuation only
        {"ሰላም ዓለም ነው", "ሰላምዓለም ነው"}, // two words into one
        {"ሰላም ዓለም ነው", "ሰላም ዓ ለም ነው"}, // one word into two
        {"ሰላም ዓለም", "ሰላም"}, // a deletion
        {"ሰላም", "ሰላም ዓለም"}, // an insertion
        {"ሰላም ዓለም", "።"}, // nothing left to compare
        {"a b", "b a"}, // a reorder is a deletion and an insertion
    };
    // The file is checked after every edit, so an edit that wrongly wrote a file would also fail
    // every later case.
    for (const auto& edit : edits) {
        learn(s(edit[0]), s(edit[1]));
        EXPECT_FALSE(QFile::exists(modelPath())) << edit[0] << " -> " << edit[1];
    }
}

TEST(LearnedCorrectionsLearn, AlignmentTiesPreferDroppingRawWords)
{
    // With "a b" against "b b" the walk drops "a", then matches "b" and inserts "b": no one-for-one swap.
    learn(s("a b"), s("b b"));
    EXPECT_FALSE(QFile::exists(modelPath()));
    // A change between two unchanged words keeps both as its context; a neighbouring change gives none.
    learn(s("x one two y"), s("x uno dos y"));
    // Two adjacent changed words yield no pair at all, matching the alignment rule for
    // neighbouring changes, so the file is still absent.
    EXPECT_FALSE(QFile::exists(modelPath()));
    // With an unchanged "y" between them, each change is learned with its own unchanged
    // neighbours, stored in text order.
    learn(s("x one y two z"), s("x uno y dos z"));
    const Model model = load();
    ASSERT_EQ(model.pairs.size(), 2);
    EXPECT_EQ(model.pairs[0].wrong, s("one"));
    EXPECT_EQ(model.pairs[0].contexts, (QList<Context> {{s("x"), s("y")}}));
    EXPECT_EQ(model.pairs[1].wrong, s("two"));
    EXPECT_EQ(model.pairs[1].contexts, (QList<Context> {{s("y"), s("z")}}));
}

TEST(LearnedCorrectionsLearn, VeryLongEditsAreNotAligned)
{
    // The alignment table grows with the product of the word counts; beyond about 2 000 changed
    // words on each side learning gives up instead of taking hundreds of megabytes.
    const auto edit = [](int words) {
        QStringList raw {s("ዓለም")};
        QStringList edited {s("አለም")};
        for (int i = 0; i < words; ++i) {
            raw.append(QStringLiteral("w%1").arg(i));
            edited.append(QStringLiteral("w%1").arg(i));
        }
        learn(raw.join(u' '), edited.join(u' '));
    };
    // 2 101 words on each side exceed the alignment limit, so nothing is learned.
    edit(2100);
    EXPECT_FALSE(QFile::exists(modelPath()));
    edit(1500);
    const Model model = load();
    ASSERT_EQ(model.pairs.size(), 1);
    // At 1 501 words a side the edit is aligned; the change opens the text, so its only neighbour
    // is the next word w0.
    EXPECT_EQ(model.pairs[0].contexts, (QList<Context> {{std::nullopt, s("w0")}}));
}

TEST(LearnedCorrectionsLearn, RepeatedSubstitutionCountsOncePerRunWithEveryContext)
{
    // The substitution occurs twice in one edit: count rises by one per learn() call, not per
    // occurrence, while each occurrence adds its own context; the second has no next word because
    // it ends the text.
    learn(s("ሀ ዓለም ለ ዓለም"), s("ሀ አለም ለ አለም"));
    Model model = load();
    ASSERT_EQ(model.pairs.size(), 1);
    EXPECT_EQ(model.pairs[0].count, 1);
    EXPECT_EQ(model.pairs[0].contexts, (QList<Context> {{s("ሀ"), s("ለ")}, {s("ለ"), std::nullopt}}));

    // A second run merges into the same pair; a context already there is not added again.
    learn(s("ሀ ዓለም ለ"), s("ሀ አለም ለ"));
    model = load();
    ASSERT_EQ(model.pairs.size(), 1);
    EXPECT_EQ(model.pairs[0].count, 2);
    // The second run's context (ሀ, ለ) equals the first stored one, so the list stays at two.
    EXPECT_EQ(model.pairs[0].contexts.size(), 2);
}

TEST(LearnedCorrectionsLearn, SixthContextPushesOutTheOldest)
{
    // Six runs, each with a different previous word; contexts are capped at five, so the first, ሀ,
    // is dropped and the rest stay in arrival order.
    const QStringList before = {s("ሀ"), s("ለ"), s("ሐ"), s("መ"), s("ሠ"), s("ረ")};
    for (const QString& prev : before)
        learn(prev + s(" ዓለም"), prev + s(" አለም"));
    const Model model = load();
    ASSERT_EQ(model.pairs.size(), 1);
    EXPECT_EQ(model.pairs[0].count, 6);
    QList<Context> expected;
    for (qsizetype i = 1; i < before.size(); ++i)
        expected.append({before[i], std::nullopt});
    EXPECT_EQ(model.pairs[0].contexts, expected);
}

TEST(LearnedCorrectionsLearn, PairBeyondTheCapDropsTheLeastConfirmedLeastRecent)
{
    QList<Pair> pairs;
    // 500 stored pairs fill the cap, and learning one more forces one out. w0, w10, ..., w490 have
    // count 3, and the rest count 1 with lastSeen rising one second per index, so w1, the oldest
    // of the least confirmed, is the one removed.
    for (int i = 0; i < 500; ++i) {
        // Every tenth pair is better confirmed; among the rest the first is the oldest.
        pairs.append(pair(QStringLiteral("w%1").arg(i), QStringLiteral("r%1").arg(i), i % 10 == 0 ? 3 : 1, {},
            reference.addSecs(700'000'000 + i)));
    }
    store(pairs);
    learn(s("new wrong"), s("new right"));

    const Model model = load();
    ASSERT_EQ(model.pairs.size(), 500);
    // The saved list is sorted by count descending, then lastSeen descending, so w490, newest
    // among the count-3 pairs, leads.
    EXPECT_EQ(model.pairs.front().count, 3);
    EXPECT_EQ(model.pairs.front().wrong, s("w490")); // highest count, most recent first
    const auto has = [&](const QString& wrong) {
        return std::any_of(model.pairs.begin(), model.pairs.end(), [&](const Pair& p) { return p.wrong == wrong; });
    };
    EXPECT_FALSE(has(s("w1")));
    EXPECT_TRUE(has(s("w2")));
    EXPECT_TRUE(has(s("w0")));
    // "new" matches on both sides, so the learned substitution is "wrong"→"right".
    EXPECT_TRUE(has(s("wrong")));
    // Checks the whole saved order: count descending, with ties broken by the more recent first.
    for (qsizetype i = 1; i < model.pairs.size(); ++i) {
        const Pair& a = model.pairs[i - 1];
        const Pair& b = model.pairs[i];
        EXPECT_TRUE(a.count > b.count || (a.count == b.count && a.lastSeen >= b.lastSeen)) << i;
    }
}

TEST(LearnedCorrectionsLearn, KeepsTheStoredVersionAndOtherPairs)
{
    // The stored file has no version key and a context object with no keys; learning must add its
    // pair without rewriting those fields.
    writeFile(modelPath(), R"({"pairs":[{"wrong":"a","right":"b","contexts":[{}],"count":2,"lastSeen":12.375}]})");
    learn(s("x c"), s("x d"));
    const QJsonObject root = QJsonDocument::fromJson(readFile(modelPath())).object();
    // The missing version reads as 0 and is written back as 0, not replaced by 1.
    EXPECT_EQ(root.value("version").toDouble(), 0.0);
    const QJsonArray pairs = root.value("pairs").toArray();
    ASSERT_EQ(pairs.size(), 2);
    const QJsonObject kept = pairs.at(0).toObject();
    // 12.375 comes back exactly, so lastSeen keeps its fraction through decoding and encoding.
    EXPECT_EQ(kept.value("lastSeen").toDouble(), 12.375);
    EXPECT_EQ(kept.value("count").toDouble(), 2.0);
    EXPECT_EQ(kept.value("contexts").toArray().at(0).toObject(), QJsonObject());
}

TEST(LearnedCorrectionsApply, NeedsFiveLearningRuns)
{
    // Four runs leave the pair at count 4, below the threshold of five, so apply() changes
    // nothing.
    learnTimes(4, s("ሰላም ዓለም"), s("ሰላም አለም"));
    EXPECT_EQ(apply(s("ዓለም ሰፊ ናት፤ ዓለም።")), s("ዓለም ሰፊ ናት፤ ዓለም።"));
    learn(s("ሰላም ዓለም"), s("ሰላም አለም"));
    // Applied wherever the word occurs, in any context, punctuation kept.
    EXPECT_EQ(apply(s("ዓለም ሰፊ ናት፤ ዓለም።")), s("አለም ሰፊ ናት፤ አለም።"));
}

TEST(LearnedCorrectionsApply, ChoosesAmongRivalPairs)
{
    struct Case {
        const char* name;
        QList<Pair> pairs;
        const char* text;
        const char* expected;
    };
    const QString w = s("ዓለም");
    // A pair competes only once its count reaches five. Among competitors, one whose stored
    // context matches this occurrence's previous or next word wins over any without a match;
    // otherwise the higher count wins, and a tie at the top leaves the word unchanged. In the last
    // case "a" grows to five letters, "bb" shrinks to one and the emoji takes two UTF-16 units, so
    // each replacement must not shift the ranges of later words.
    const Case cases[] = {
        {"the higher count wins without context", {pair(w, s("አለም"), 7), pair(w, s("ኣለም"), 5)}, "ሰፊ ዓለም", "ሰፊ አለም"},
        {"a matching previous word beats a higher count",
            {pair(w, s("አለም"), 7, {{s("ሌላ"), std::nullopt}}), pair(w, s("ኣለም"), 5, {{s("ሰፊ"), std::nullopt}})},
            "ሰፊ ዓለም", "ሰፊ ኣለም"},
        {"a matching next word beats a higher count",
            {pair(w, s("አለም"), 7), pair(w, s("ኣለም"), 5, {{std::nullopt, s("ናት")}})}, "ሰፊ ዓለም ናት", "ሰፊ ኣለም ናት"},
        {"tied counts apply nothing", {pair(w, s("አለም"), 6), pair(w, s("ኣለም"), 6)}, "ሰፊ ዓለም", "ሰፊ ዓለም"},
        {"tied contextual pairs apply nothing",
            {pair(w, s("አለም"), 6, {{s("ሰፊ"), std::nullopt}}), pair(w, s("ኣለም"), 6, {{std::nullopt, s("ናት")}}),
                pair(w, s("ዐለም"), 9)},
            "ሰፊ ዓለም ናት", "ሰፊ ዓለም ናት"},
        {"a rival below five runs does not compete", {pair(w, s("አለም"), 5), pair(w, s("ኣለም"), 4, {{s("ሰፊ"), {}}})},
            "ሰፊ ዓለም", "ሰፊ አለም"},
        {"an absent neighbour matches nothing",
            {pair(w, s("አለም"), 9), pair(w, s("ኣለም"), 5, {{std::nullopt, std::nullopt}})}, "ዓለም", "አለም"},
        {"every occurrence is judged by its own neighbours",
            {pair(w, s("አለም"), 9), pair(w, s("ኣለም"), 5, {{s("ሰፊ"), std::nullopt}})}, "ሰፊ ዓለም ጠባብ ዓለም",
            "ሰፊ ኣለም ጠባብ አለም"},
        {"replacements of other lengths keep later ranges right",
            {pair(s("a"), s("alpha"), 5), pair(s("bb"), s("b"), 5)}, "a, bb; 😀 a bb.", "alpha, b; 😀 alpha b."},
    };
    for (const Case& c : cases) {
        // store() rewrites the whole file, so no case sees an earlier case's pairs.
        store(c.pairs);
        EXPECT_EQ(apply(s(c.text)), s(c.expected)) << c.name;
    }
}

TEST(LearnedCorrectionsApply, TextWithoutLearnedWordsComesBackUnchanged)
{
    store({pair(s("ዓለም"), s("አለም"), 9)});
    // Double spaces, CRLF, a tab, a zero-width joiner, a combining accent and ዓለምዓለም (one token,
    // not the learned word) must come through byte for byte; the null QString and lone punctuation
    // contain no words.
    const QString texts[] = {
        s("ሰላም  ነው\r\n\tእንዴት ነህ?\u200d e\u0301 ዓለምዓለም"),
        QString(),
        s("።"),
    };
    for (const QString& text : texts) {
        const QString result = apply(text);
        EXPECT_EQ(result.toUtf8(), text.toUtf8());
    }
    // With the file gone there is no model, so even the learned word passes through unchanged.
    QFile::remove(modelPath());
    EXPECT_EQ(apply(s("ዓለም")), s("ዓለም"));
}

TEST(LearnedCorrectionsFile, EveryCallSeesTheFileAsItIsNow)
{
    // Same length, same folder: only the contents tell the two models apart.
    store({pair(s("a"), s("b"), 5)});
    // Count 5 reaches the threshold, so "a" becomes "b" at once.
    EXPECT_EQ(apply(s("a")), s("b"));
    EXPECT_EQ(knownRightWords(), QStringList {s("b")});
    store({pair(s("a"), s("c"), 5)});
    EXPECT_EQ(apply(s("a")), s("c"));
    EXPECT_EQ(knownRightWords(), QStringList {s("c")});
    QFile::remove(modelPath());
    EXPECT_EQ(apply(s("a")), s("a"));
    // A missing file loads as the default, empty Model rather than failing.
    EXPECT_EQ(load(), Model {});
}

TEST(LearnedCorrectionsFile, UndecodableFileIsMovedAsideAndLearningStartsAfresh)
{
    // Each entry is either not JSON or JSON of the wrong shape: a string or fractional version,
    // pairs as an object, a pair without count, a fractional count, a string lastSeen, a numeric
    // prev or a null right.
    const QByteArray damaged[] = {
        "not json",
        "[]",
        R"({"version":"1","pairs":[]})",
        R"({"version":1.5,"pairs":[]})",
        R"({"pairs":{}})",
        R"({"pairs":[{"wrong":"a","right":"b","contexts":[],"lastSeen":1}]})",
        R"({"pairs":[{"wrong":"a","right":"b","contexts":[],"count":1.5,"lastSeen":1}]})",
        R"({"pairs":[{"wrong":"a","right":"b","contexts":[],"count":1,"lastSeen":"today"}]})",
        R"({"pairs":[{"wrong":"a","right":"b","contexts":[{"prev":3}],"count":1,"lastSeen":1}]})",
        R"({"pairs":[{"wrong":"a","right":null,"contexts":[],"count":1,"lastSeen":1}]})",
    };
    for (const QByteArray& bytes : damaged) {
        // An older backup already exists, so moving the damaged file aside must replace the
        // backup's contents.
        writeFile(backupPath(), "older copy");
        writeFile(modelPath(), bytes);
        // knownRightWords() treats the damaged file as empty but leaves it in place; load() and
        // learn() are the calls that move it.
        EXPECT_TRUE(knownRightWords().isEmpty()) << bytes.constData();
        EXPECT_TRUE(QFile::exists(modelPath())) << "a reader for known words must not move the file";

        EXPECT_EQ(load(), Model {}) << bytes.constData();
        EXPECT_FALSE(QFile::exists(modelPath()));
        // load() moved the damaged bytes to the backup name, replacing "older copy".
        EXPECT_EQ(readFile(backupPath()), bytes);

        writeFile(modelPath(), bytes);
        writeFile(backupPath(), "older copy");
        // learn() on a damaged file moves it aside the same way, then writes a new version-1 model
        // holding only its own pair.
        learn(s("x ዓለም"), s("x አለም"));
        EXPECT_EQ(readFile(backupPath()), bytes);
        const Model fresh = load();
        EXPECT_EQ(fresh.version, 1);
        ASSERT_EQ(fresh.pairs.size(), 1);
        EXPECT_EQ(fresh.pairs[0].right, s("አለም"));
        // Removes the fresh model so the next case starts from its own damaged bytes.
        QFile::remove(modelPath());
    }
}

TEST(LearnedCorrectionsFile, ModelThatCannotBeMovedAsideIsNeverOverwritten)
{
    // A folder in the way of the backup name: the damaged file can neither be moved nor replaced.
    ASSERT_TRUE(QDir().mkpath(backupPath() + QStringLiteral("/keep")));
    writeFile(modelPath(), "{ damaged but still the user's");
    learn(s("x ዓለም"), s("x አለም"));
    // learn() leaves the damaged bytes untouched instead of writing its pair over them, and
    // apply() finds no usable model.
    EXPECT_EQ(readFile(modelPath()), QByteArray("{ damaged but still the user's"));
    EXPECT_EQ(apply(s("ዓለም")), s("ዓለም"));
}

TEST(LearnedCorrectionsFile, ParallelLearningRunsKeepEveryPair)
{
    // Twenty mvxtool processes at once, each teaching its own pair: before the lock, 8 of 20 survived.
    std::vector<std::unique_ptr<QProcess>> runs;
    // Each process teaches a distinct pair through the command-line tool's learn command, and all
    // twenty read and rewrite the same model file at once.
    for (int i = 0; i < 20; ++i) {
        auto run = std::make_unique<QProcess>();
        run->start(QStringLiteral(MERAVOX_MVXTOOL),
            {QStringLiteral("learn"), QStringLiteral("x wrong%1").arg(i), QStringLiteral("x right%1").arg(i)});
        runs.push_back(std::move(run));
    }
    for (auto& run : runs) {
        // Waits up to 60 seconds per process, so a hang fails the test instead of blocking it.
        ASSERT_TRUE(run->waitForFinished(60000));
        EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().constData();
    }
    const Model model = load();
    QStringList rights;
    for (const Pair& p : model.pairs)
        rights.append(p.right);
    rights.sort();
    QStringList expected;
    for (int i = 0; i < 20; ++i)
        expected.append(QStringLiteral("right%1").arg(i));
    expected.sort();
    // Both lists are sorted, so only the set of right words is compared, not their saved order.
    EXPECT_EQ(rights, expected);
}

TEST(LearnedCorrectionsFile, ASecondDamagedModelKeepsTheFirstBackup)
{
    // The one .bak used to be overwritten by the next damaged model, losing the earlier one.
    writeFile(modelPath(), "first damaged model");
    // The first damaged file is moved aside and load() starts empty.
    EXPECT_EQ(load(), Model {});
    writeFile(modelPath(), "second damaged model");
    EXPECT_EQ(load(), Model {});
    writeFile(modelPath(), "third damaged model");
    learn(s("x ዓለም"), s("x አለም"));

    // The newest damaged model holds the backup name while both earlier ones survive under names
    // matching learned_model.corrupt-*.json; contents are sorted before comparing, so the test
    // does not depend on which dated name holds which.
    EXPECT_EQ(readFile(backupPath()), QByteArray("third damaged model"));
    QDir folder(QFileInfo(modelPath()).absolutePath());
    const QStringList dated
        = folder.entryList({QStringLiteral("learned_model.corrupt-*.json")}, QDir::Files, QDir::Name);
    // On failure, prints the folder's entries to show where the copies went.
    ASSERT_EQ(dated.size(), 2) << folder.entryList().join(u' ').toStdString();
    QList<QByteArray> kept;
    for (const QString& name : dated)
        kept.append(readFile(folder.filePath(name)));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (QList<QByteArray> {"first damaged model", "second damaged model"}));
    // After moving the third damaged file aside, learn() still saved its one pair.
    EXPECT_EQ(load().pairs.size(), 1);
}

TEST(LearnedCorrectionsFile, KnownRightWordsAreTheStoredRightWords)
{
    // With no file there are no known right words.
    EXPECT_TRUE(knownRightWords().isEmpty());
    store({pair(s("ዓለም"), s("አለም"), 1), pair(s("ሰላም"), s("ሠላም"), 9), pair(s("ዐለም"), s("አለም"), 2)});
    // Each right word appears once, in first-appearance order, so አለም from two pairs is listed
    // once; low counts still count here, unlike in apply().
    EXPECT_EQ(knownRightWords(), (QStringList {s("አለም"), s("ሠላም")}));
}
