// Changing the history list: the rules of each change and the save that follows it.
#include "HistoryTestSupport.h"
#include "app/history/TranscriptionHistory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

// Texts of the stored entries in file order. A missing file gives empty bytes, which parse to an
// empty array, so the result is an empty list.
QStringList storedTexts(const QString& path)
{
    QStringList texts;
    const std::optional<QByteArray> bytes = readBytes(path);
    for (const QJsonValue& v : QJsonDocument::fromJson(bytes.value_or(QByteArray())).array())
        texts.append(v.toObject()[QStringLiteral("text")].toString());
    return texts;
}

// Texts in list order, for short comparisons and readable failure messages.
QStringList texts(const QList<TranscriptionEntry>& entries)
{
    QStringList list;
    for (const TranscriptionEntry& e : entries)
        list.append(e.text);
    return list;
}

} // namespace

TEST(TranscriptionHistory, RecordPutsTheNewEntryFirstAsGiven)
{
    TranscriptionHistory history(historyPath());
    // Counts emissions of changed. Each successful record must emit it exactly once.
    QSignalSpy changed(&history, &TranscriptionHistory::changed);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    history.record(QStringLiteral("older"), TranscriptionEntry::Lane::cloud, 4);
    // Leading spaces and the trailing newline must be stored as given.
    const auto entry = history.record(
        QStringLiteral("  ሰላም ለዓለም\n"), TranscriptionEntry::Lane::localEnglish, 2.5, QStringLiteral("talk.mp3"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(changed.count(), 2);

    ASSERT_EQ(history.transcriptions().size(), 2);
    const TranscriptionEntry& first = history.transcriptions().first();
    EXPECT_EQ(first, *entry);
    EXPECT_EQ(first.text, QStringLiteral("  ሰላም ለዓለም\n")) << "stored untrimmed";
    EXPECT_EQ(first.lane, TranscriptionEntry::Lane::localEnglish);
    EXPECT_EQ(first.sourceFileName, QStringLiteral("talk.mp3"));
    EXPECT_DOUBLE_EQ(first.durationSeconds, 2.5);
    // The timestamp is the record time in UTC, so it must fall between the two clock readings
    // taken around the calls.
    EXPECT_GE(first.timestamp, before);
    EXPECT_LE(first.timestamp, QDateTime::currentDateTimeUtc());
    EXPECT_NE(first.id, history.transcriptions()[1].id);

    wait(history.saved());
    EXPECT_EQ(storedTexts(historyPath()), (QStringList {QStringLiteral("  ሰላም ለዓለም\n"), QStringLiteral("older")}));
    // A second history opened on the same file must load equal entries in the same order.
    TranscriptionHistory reloaded(historyPath());
    EXPECT_EQ(reloaded.transcriptions(), history.transcriptions());
}

TEST(TranscriptionHistory, BlankTextChangesNothing)
{
    writeBytes(historyPath(), "[]");
    TranscriptionHistory history(historyPath());
    history.record(QStringLiteral("kept"), std::nullopt, 1);
    wait(history.saved());
    const std::optional<QByteArray> saved = readBytes(historyPath());
    QFile::remove(historyPath()); // any save would bring it back

    QSignalSpy changed(&history, &TranscriptionHistory::changed);
    // Every blank string returns no entry. This covers Unicode space and separator characters such
    // as the no-break space, U+2028, U+2029, NEL and the ideographic space.
    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral(" \n\t\r\n "),
             QStringLiteral("\u00A0\u2028\u2029\u0085\u3000")})
        EXPECT_FALSE(history.record(blank, TranscriptionEntry::Lane::cloud, 3));
    // Waiting first lets any save that might have started finish before the file is checked.
    wait(history.saved());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(texts(history.transcriptions()), QStringList {QStringLiteral("kept")});
    EXPECT_FALSE(QFile::exists(historyPath()));
    // Confirms that the earlier save did write. The missing file therefore shows that no save ran,
    // not that saving never works.
    ASSERT_TRUE(saved);
}

TEST(TranscriptionHistory, TheThousandAndFirstDropsTheOldest)
{
    QList<TranscriptionEntry> full;
    // Texts 0 to 999, each one second older than the one before, so 0 is the newest and 999 the
    // oldest.
    for (int i = 0; i < 1000; ++i)
        full.append(entryAt(QString::number(i), utc(2025, 1, 1).addSecs(-i)));
    writeBytes(historyPath(), *TranscriptionEntry::encodeList(full));

    TranscriptionHistory history(historyPath());
    ASSERT_EQ(history.transcriptions().size(), 1000);
    // At 1000 entries, a new record pushes out the oldest one, 999, and the count stays at 1000.
    history.record(QStringLiteral("new"), std::nullopt, 1);
    ASSERT_EQ(history.transcriptions().size(), 1000);
    EXPECT_EQ(history.transcriptions().first().text, QStringLiteral("new"));
    EXPECT_EQ(history.transcriptions().last().text, QStringLiteral("998"));

    wait(history.saved());
    const QStringList stored = storedTexts(historyPath());
    ASSERT_EQ(stored.size(), 1000);
    EXPECT_EQ(stored.first(), QStringLiteral("new"));
    // The file keeps the same order: new, then 0, down to 998.
    EXPECT_EQ(stored[1], QStringLiteral("0"));
    EXPECT_EQ(stored.last(), QStringLiteral("998"));
}

TEST(TranscriptionHistory, DeleteRemovesEveryEntryWithTheIdAndAlwaysSaves)
{
    const TranscriptionEntry twin = entryAt(QStringLiteral("twin"), utc(2025, 1, 2));
    // twin appears twice under one id, so deleting by that id must remove both copies.
    const QList<TranscriptionEntry> stored
        = {entryAt(QStringLiteral("a"), utc(2025, 1, 3)), twin, entryAt(QStringLiteral("b"), utc(2025, 1, 2)), twin};
    writeBytes(historyPath(), *TranscriptionEntry::encodeList(stored));
    TranscriptionHistory history(historyPath());

    // The file is shared: a save merges this process's changes into it as it is now, so what
    // another hand removed stays removed.
    QFile::remove(historyPath());
    // With the file gone, deleting an unknown id still saves. Merging into the missing file writes
    // [], while the in-memory list keeps all four entries.
    history.deleteEntry(QUuid::createUuid());
    wait(history.saved());
    EXPECT_EQ(texts(history.transcriptions()), texts(stored));
    EXPECT_EQ(readBytes(historyPath()), QByteArray("[]")) << "an unknown id still saves";

    // Puts the file back so the next save merges against the full stored list.
    writeBytes(historyPath(), *TranscriptionEntry::encodeList(stored));
    // Both twins go at once: from memory right away, and from the file after the save.
    history.deleteEntry(twin.id);
    EXPECT_EQ(texts(history.transcriptions()), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    wait(history.saved());
    EXPECT_EQ(storedTexts(historyPath()), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    history.clearAll();
    EXPECT_TRUE(history.transcriptions().isEmpty());
    wait(history.saved());
    EXPECT_EQ(readBytes(historyPath()), QByteArray("[]"));
}

TEST(TranscriptionHistory, QuickChangesEndWithTheLastList)
{
    TranscriptionHistory history(historyPath());
    // Fifty long records in quick succession, then a clear and two more. Whatever saves run in
    // between, the file must end with exactly the final list, newest first.
    for (int i = 0; i < 50; ++i)
        history.record(QStringLiteral("take %1 ").arg(i).repeated(50), std::nullopt, 1);
    history.clearAll();
    history.record(QStringLiteral("first"), std::nullopt, 1);
    history.record(QStringLiteral("second"), std::nullopt, 1);
    wait(history.saved());
    EXPECT_EQ(storedTexts(historyPath()), (QStringList {QStringLiteral("second"), QStringLiteral("first")}));
}

TEST(TranscriptionHistory, ImpossibleDurationDoesNotStopLaterSaves)
{
    TranscriptionHistory history(historyPath());
    // Infinity has no JSON number form. Both entries must still reach the file, newest first.
    history.record(QStringLiteral("odd"), std::nullopt, std::numeric_limits<double>::infinity());
    history.record(QStringLiteral("next"), std::nullopt, 1);
    wait(history.saved());
    EXPECT_EQ(storedTexts(historyPath()), (QStringList {QStringLiteral("next"), QStringLiteral("odd")}));
}

// A process killed in the middle of saving leaves a file that loads: the old list or the new one.
TEST(TranscriptionHistory, SurvivesAKillDuringASave)
{
    // Ten rounds share one file, and each child loads what the previous kill left. Its saving 1000
    // line therefore also checks that file.
    for (int round = 0; round < 10; ++round) {
        QProcess child;
        child.start(QStringLiteral(HISTORY_SAVE_CHILD), {historyPath()});
        ASSERT_TRUE(child.waitForStarted());
        // The child says "saving" with the number of entries it loaded once its first save is on
        // disk, and goes on saving. Loading and saving 1 000 entries takes seconds on a loaded
        // machine; the wait only guards against a child that never gets there.
        ASSERT_TRUE(child.waitForReadyRead(60000));
        EXPECT_EQ(child.readAll().trimmed(), QByteArray("saving 1000")) << "the last kill left a file that loads";
        // Delays of 5 + (round * 17) % 60 ms give 5, 22, 39, 56, 13 and so on, so the kill lands
        // at different points of the save loop.
        QThread::msleep(5 + (round * 17) % 60);
        child.kill();
        ASSERT_TRUE(child.waitForFinished());

        // Whenever the kill lands, the file must exist and decode to a non-empty list.
        const std::optional<QByteArray> bytes = readBytes(historyPath());
        ASSERT_TRUE(bytes);
        const auto decoded = TranscriptionEntry::decodeList(*bytes);
        ASSERT_TRUE(decoded) << "round " << round << ": " << bytes->size() << " bytes";
        EXPECT_FALSE(decoded->isEmpty());
    }
}

// Two processes each load the file once; each save used to write its own list whole, so a
// `meravox transcribe` run beside the application lost the other's entries.
TEST(TranscriptionHistory, TwoWritersOfOneFileKeepEachOthersChanges)
{
    // Two histories open the same file in one process, one standing for the tray application and
    // the other for a command-line run.
    TranscriptionHistory tray(historyPath());
    TranscriptionHistory cli(historyPath());
    tray.record(QStringLiteral("tray 1"), std::nullopt, 1);
    cli.record(QStringLiteral("cli 1"), std::nullopt, 1);
    // The returned entry is kept so it can be deleted after both writers have saved it.
    const auto gone = tray.record(QStringLiteral("tray 2"), std::nullopt, 1);
    cli.record(QStringLiteral("cli 2"), std::nullopt, 1);
    wait(tray.saved());
    wait(cli.saved());
    ASSERT_TRUE(gone);
    // Deleting tray 2 must remove it from the file without dropping any cli entry, and cli's next
    // save must not bring it back.
    tray.deleteEntry(gone->id);
    wait(tray.saved());
    cli.record(QStringLiteral("cli 3"), std::nullopt, 1);
    wait(cli.saved());
    QStringList stored = storedTexts(historyPath());
    // Sorted because only which entries are stored is checked, not their order across the two
    // writers.
    stored.sort();
    EXPECT_EQ(stored,
        (QStringList {
            QStringLiteral("cli 1"), QStringLiteral("cli 2"), QStringLiteral("cli 3"), QStringLiteral("tray 1")}));

    // The other writer's entries reach this one's list (the file is watched).
    EXPECT_TRUE(QTest::qWaitFor([&] { return tray.transcriptions().size() == 4; }, 10000))
        << texts(tray.transcriptions()).join(u',').toStdString();
    // Newest first: cli 3, the last entry recorded by either writer, heads tray's updated list.
    EXPECT_EQ(texts(tray.transcriptions()).first(), QStringLiteral("cli 3"));
}

TEST(TranscriptionHistory, OverlappingProcessesKeepEveryEntry)
{
    // Each round starts three children at once, each adding three tagged entries with a save after
    // each. The file carries over between rounds, so it must hold 9, 18 and then 27 entries.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<QProcess>> runs;
        for (const char* tag : {"a", "b", "c"}) {
            auto run = std::make_unique<QProcess>();
            run->start(QStringLiteral(HISTORY_SAVE_CHILD),
                {historyPath(), QStringLiteral("add"), QStringLiteral("3"),
                    QStringLiteral("%1%2").arg(tag).arg(round)});
            runs.push_back(std::move(run));
        }
        for (auto& run : runs) {
            ASSERT_TRUE(run->waitForFinished(60000));
            // The child exits with 1 when its history reports a save error, so 0 means every save
            // succeeded.
            EXPECT_EQ(run->exitCode(), 0);
        }
        EXPECT_EQ(storedTexts(historyPath()).size(), 9 * (round + 1));
    }
}

// A full disk: the save fails, is reported once, and the entries go with the next save.
TEST(TranscriptionHistory, AFailedSaveIsReportedAndRetried)
{
    QList<TranscriptionEntry> start;
    // Each text repeats five times, so 100 entries far exceed 4096 bytes and any full rewrite goes
    // past the limit.
    for (int i = 0; i < 100; ++i)
        start.append(entryAt(QStringLiteral("older entry %1 ").arg(i).repeated(5), utc(2024, 1, 1, 0, 0, i)));
    writeBytes(historyPath(), *TranscriptionEntry::encodeList(start));
    TranscriptionHistory history(historyPath());
    QSignalSpy failed(&history, &TranscriptionHistory::saveFailed);

    // Files may grow to 4 KB only: writing the history fails with "File too large".
    std::signal(SIGXFSZ, SIG_IGN);
    // The current limits are kept so they can be restored after the two failing saves. Only the
    // soft limit is lowered.
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Both saves write more than 4096 bytes. With SIGXFSZ ignored, the write fails with an error
    // instead of the signal ending the process.
    history.record(QStringLiteral("kept in memory"), std::nullopt, 1);
    wait(history.saved());
    history.record(QStringLiteral("also kept"), std::nullopt, 1);
    wait(history.saved());
    ::setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_TRUE(history.saveError().has_value());
    // The signal may arrive after the save's future finishes, so the test waits for it, then waits
    // 100 ms more to catch any second emission.
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() > 0; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(failed.count(), 1) << "reported once, not for every failed save";
    // The file still holds its 100 original entries, while memory holds 102.
    EXPECT_EQ(storedTexts(historyPath()).size(), 100);
    EXPECT_EQ(history.transcriptions().size(), 102);

    // With the limit lifted, the next save writes all 103 entries and clears the error. The two
    // entries that failed to save come right after the new one.
    history.record(QStringLiteral("after"), std::nullopt, 1);
    wait(history.saved());
    EXPECT_FALSE(history.saveError().has_value());
    const QStringList stored = storedTexts(historyPath());
    ASSERT_EQ(stored.size(), 103);
    EXPECT_EQ(stored.mid(0, 3),
        (QStringList {QStringLiteral("after"), QStringLiteral("also kept"), QStringLiteral("kept in memory")}));
}
