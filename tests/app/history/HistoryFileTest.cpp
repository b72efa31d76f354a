// The history file: its JSON form, loading, and moving a damaged file aside.
#include "HistoryTestSupport.h"
#include "app/history/HistoryPersistence.h"
#include "app/history/HistoryStore.h"
#include "app/history/TranscriptionHistory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// A stored entry with only the four required keys and no lane or source file name. Its timestamp
// of 1.5 is seconds after 2001-01-01 00:00 UTC, as the encoding test below shows. The case table
// edits copies of it by byte replacement, so each pattern it replaces must occur in it exactly as
// written.
const QByteArray validEntry = R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","text":"ሰላም","timestamp":1.5,)"
                              R"("durationSeconds":2})";

// Returns the file's top-level JSON array. A missing or unreadable file, or content that is not an
// array, gives an empty array, so callers can compare sizes directly.
QJsonArray storedArray(const QString& path)
{
    const std::optional<QByteArray> bytes = readBytes(path);
    if (!bytes)
        return {};
    return QJsonDocument::fromJson(*bytes).array();
}

} // namespace

TEST(TranscriptionEntryJson, WritesTheStoredForm)
{
    // The text mixes quotes, a backslash, a control character, a tab, a newline, U+2028, an emoji
    // and Ethiopic, so the round trip at the end covers JSON escaping. The moment 2001-01-01
    // 00:00:01.500 UTC must be written as timestamp 1.5.
    TranscriptionEntry full = TranscriptionEntry::make(QStringLiteral("hello \"world\" \\ \x01\t\n\u2028 😀 ሰላም"), 3.25,
        TranscriptionEntry::Lane::localEnglish, QStringLiteral("memo.m4a"), utc(2001, 1, 1, 0, 0, 1, 500));
    // Neither a lane nor a file name, and one second before 2001-01-01 UTC. Its timestamp must
    // come out as -1.0, and the optional keys must be left out rather than written as null.
    TranscriptionEntry bare = TranscriptionEntry::make(
        QStringLiteral("ሰላም"), 0.5, std::nullopt, std::nullopt, utc(2000, 12, 31, 23, 59, 59));

    const std::optional<QByteArray> json = TranscriptionEntry::encodeList({full, bare});
    ASSERT_TRUE(json);
    EXPECT_FALSE(json->contains('\n')) << "compact";
    const QJsonArray array = QJsonDocument::fromJson(*json).array();
    ASSERT_EQ(array.size(), 2);

    const QJsonObject first = array[0].toObject();
    // Ids are written in upper case without braces, in the 36-character 8-4-4-4-12 form.
    EXPECT_EQ(first[QStringLiteral("id")].toString(), full.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(first[QStringLiteral("id")].toString().size(), 36);
    EXPECT_DOUBLE_EQ(first[QStringLiteral("timestamp")].toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(first[QStringLiteral("durationSeconds")].toDouble(), 3.25);
    EXPECT_EQ(first[QStringLiteral("lane")].toString(), QStringLiteral("localEnglish"));
    EXPECT_EQ(first[QStringLiteral("sourceFileName")].toString(), QStringLiteral("memo.m4a"));

    const QJsonObject second = array[1].toObject();
    EXPECT_DOUBLE_EQ(second[QStringLiteral("timestamp")].toDouble(), -1.0);
    EXPECT_FALSE(second.contains(QStringLiteral("lane")));
    EXPECT_FALSE(second.contains(QStringLiteral("sourceFileName")));

    // Decoding the encoder's output must give back equal entries, including the half second in the
    // first timestamp.
    const auto decoded = TranscriptionEntry::decodeList(*json);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (QList<TranscriptionEntry> {full, bare}));
}

TEST(TranscriptionEntryJson, CloudLaneAndLowerCaseIdsRead)
{
    // Reading accepts more than writing produces: a lower-case id, a null file name and an unknown
    // extra key.
    const auto decoded = TranscriptionEntry::decodeList(
        R"([{"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","text":"a","timestamp":786000000.25,)"
        R"("durationSeconds":1.5,"lane":"cloud","sourceFileName":null,"extra":[1,2]}])");
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 1);
    const TranscriptionEntry& entry = decoded->first();
    // The id reads back in upper case, the same form the writer uses.
    EXPECT_EQ(entry.idString(), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_EQ(entry.lane, TranscriptionEntry::Lane::cloud);
    EXPECT_FALSE(entry.sourceFileName);
    // 786000000.25 s after 2001-01-01 UTC is 9097 whole days, which reach 2025-11-28, plus
    // 19200.25 s, which is 05:20:00.250.
    EXPECT_EQ(entry.timestamp, utc(2025, 11, 28, 5, 20, 0, 250));
}

TEST(TranscriptionEntryJson, AnyBadEntryMakesTheWholeFileUndecodable)
{
    // Each damaged copy comes second, after an intact entry. A decoder that dropped bad entries
    // and kept the good ones would therefore still fail these cases.
    auto with = [](const char* replaceWhat, const char* replaceWith) {
        QByteArray e = validEntry;
        e.replace(replaceWhat, replaceWith);
        return "[" + validEntry + "," + e + "]";
    };
    // A null lane counts as absent. An unknown lane name, a lane or file name of the wrong JSON
    // type, a missing required key, an id that is not a bare UUID, a timestamp far out of range,
    // or a top level that is not a complete array rejects the file.
    const struct {
        const char* name;
        QByteArray json;
        bool decodes;
    } cases[] = {
        {"empty array", "[]", true},
        {"entries", "[" + validEntry + "," + validEntry + "]", true},
        {"lane null", with("}", R"(,"lane":null})"), true},
        {"unknown lane", with("}", R"(,"lane":"local"})"), false},
        {"lane of wrong type", with("}", R"(,"lane":1})"), false},
        {"file name of wrong type", with("}", R"(,"sourceFileName":false})"), false},
        {"missing id", with(R"("id":"6F9619FF-8B86-D011-B42D-00C04FC964FF",)", ""), false},
        {"missing duration", with(R"(,"durationSeconds":2)", ""), false},
        {"text not a string", with(R"("text":"ሰላም")", R"("text":7)"), false},
        {"timestamp as a string", with(R"("timestamp":1.5)", R"("timestamp":"1.5")"), false},
        {"id not a uuid", with("6F9619FF-8B86-D011-B42D-00C04FC964FF", "not-a-uuid"), false},
        {"id in braces", with("6F9619FF-8B86-D011-B42D-00C04FC964FF", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), false},
        {"absurd timestamp", with(R"("timestamp":1.5)", R"("timestamp":1e300)"), false},
        {"entry not an object", "[" + validEntry + ",3]", false},
        {"object at the top", validEntry, false},
        {"truncated", ("[" + validEntry).chopped(3), false},
        {"empty file", "", false},
    };
    // has_value() separates a failed decode from a successful decode of an empty list, as in the
    // empty array case.
    for (const auto& c : cases)
        EXPECT_EQ(TranscriptionEntry::decodeList(c.json).has_value(), c.decodes) << c.name;
}

TEST(TranscriptionEntryJson, NumbersJsonCannotHoldFailTheEncoding)
{
    // NaN has no JSON form. Encoding the pair must therefore give no bytes at all, even though the
    // other entry is valid.
    TranscriptionEntry entry = entryAt(QStringLiteral("a"), utc(2025, 1, 1));
    entry.durationSeconds = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(HistoryStore::encode({entryAt(QStringLiteral("b"), utc(2025, 1, 1)), entry}));
}

TEST(HistoryPersistence, QuarantineNameIsDatedInUtc)
{
    // Berlin is UTC+1 in early March, so 06:06:07 local time becomes 05:06:07 UTC and the name
    // carries 20250304-050607. The stamp goes between the base name and the .json suffix.
    const QDateTime berlinTime(QDate(2025, 3, 4), QTime(6, 6, 7), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(HistoryPersistence::quarantinePath(QStringLiteral("/d/history.json"), berlinTime),
        QStringLiteral("/d/history.corrupt-20250304-050607.json"));
    EXPECT_EQ(
        HistoryPersistence::quarantinePath(QStringLiteral("/tmp/mvx_history.json"), utc(2025, 12, 31, 23, 59, 59)),
        QStringLiteral("/tmp/mvx_history.corrupt-20251231-235959.json"));
}

TEST(HistoryStore, LivesInTheUsersDataFolder)
{
    // The file sits in a meravox subfolder under TestHome::path() + /data. Looking the path up
    // must also create that folder.
    const QString url = HistoryStore::defaultURL();
    EXPECT_EQ(url, TestHome::path() + QStringLiteral("/data/meravox/history.json"));
    EXPECT_TRUE(QFileInfo(QFileInfo(url).path()).isDir()) << "the folder is created";

    // A data folder that cannot be made is reported, and the path stays where it belongs.
    const QString blocked = TestHome::path() + QStringLiteral("/not-a-folder");
    // A plain file where the data folder should be makes creating its meravox subfolder
    // impossible.
    writeBytes(blocked, "x");
    ::setenv("XDG_DATA_HOME", QFile::encodeName(blocked).constData(), 1);
    LogCapture log;
    // The path is still built from XDG_DATA_HOME. Exactly one log line reports that the folder
    // could not be created.
    EXPECT_EQ(HistoryStore::defaultURL(), blocked + QStringLiteral("/meravox/history.json"));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("Meravox: failed to create app support dir: ")))
        << qPrintable(log.lines()[0]);
}

TEST(HistoryStore, MissingFileOrEmptyListStartsEmpty)
{
    // Runs twice, once with no file and once with an empty JSON array. Neither case may log
    // anything, and the first record must produce a file with one entry.
    for (const std::optional<QByteArray>& content : {std::optional<QByteArray>(), std::optional<QByteArray>("[]")}) {
        QFile::remove(historyPath());
        if (content)
            writeBytes(historyPath(), *content);
        LogCapture log;
        TranscriptionHistory history(historyPath());
        EXPECT_TRUE(history.transcriptions().isEmpty());
        EXPECT_TRUE(log.lines().isEmpty()) << qPrintable(log.lines().join('\n'));

        ASSERT_TRUE(history.record(QStringLiteral("first words"), TranscriptionEntry::Lane::cloud, 1.0));
        wait(history.saved());
        const QJsonArray stored = storedArray(historyPath());
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0].toObject()[QStringLiteral("text")].toString(), QStringLiteral("first words"));
    }
}

TEST(HistoryStore, DamagedFileIsMovedAsideUnderItsDatedName)
{
    // An unknown lane name makes the whole file undecodable, as the case table above shows.
    const QByteArray damaged = "[" + QByteArray(validEntry).replace("}", R"(,"lane":"local"})") + "]";
    const QDateTime now = utc(2025, 3, 4, 5, 6, 7);
    const QString backup = TestHome::path() + QStringLiteral("/data/meravox/history.corrupt-20250304-050607.json");
    // A quarantine of the same second, even a folder, gives way to the newer one.
    QDir().mkpath(backup + QStringLiteral("/stale"));
    writeBytes(historyPath(), damaged);

    LogCapture log;
    HistoryStore store(historyPath());
    // Loading at a fixed time makes the quarantine name predictable. A damaged file loads as an
    // empty list.
    EXPECT_TRUE(store.load(now).isEmpty());

    EXPECT_FALSE(QFile::exists(historyPath()));
    // The damaged bytes now sit at the backup path, so the folder that stood there was replaced
    // along with its contents.
    EXPECT_EQ(readBytes(backup), damaged);
    // The log names the two files by their base names only.
    EXPECT_EQ(log.lines(),
        QStringList {QStringLiteral("Meravox: history.json failed to decode, moved aside to "
                                    "history.corrupt-20250304-050607.json")});

    // Saving goes on, into a fresh file.
    store.writer().write([] { return HistoryStore::encode({}); });
    wait(store.writer().flushed());
    // The new save writes [] at the original path and leaves the quarantined copy untouched.
    EXPECT_EQ(readBytes(historyPath()), QByteArray("[]"));
    EXPECT_EQ(readBytes(backup), damaged);
}

TEST(HistoryStore, OlderEntriesAreWrittenBackWithoutTheOptionalKeys)
{
    // An entry with only the four required keys and neither optional key.
    writeBytes(historyPath(), "[" + validEntry + "]");
    TranscriptionHistory history(historyPath());
    ASSERT_EQ(history.transcriptions().size(), 1);
    EXPECT_FALSE(history.transcriptions().first().lane);
    EXPECT_FALSE(history.transcriptions().first().sourceFileName);

    history.record(QStringLiteral("newer"), TranscriptionEntry::Lane::localEnglish, 2, QStringLiteral("a.ogg"));
    wait(history.saved());
    const QJsonArray stored = storedArray(historyPath());
    ASSERT_EQ(stored.size(), 2);
    // The new entry goes first in the file, ahead of the loaded one.
    const QJsonObject newer = stored[0].toObject();
    EXPECT_EQ(newer[QStringLiteral("lane")].toString(), QStringLiteral("localEnglish"));
    EXPECT_EQ(newer[QStringLiteral("sourceFileName")].toString(), QStringLiteral("a.ogg"));
    const QJsonObject older = stored[1].toObject();
    // The older entry is rewritten with exactly its four keys, and absent optionals are not added
    // as null. Its id and timestamp come back unchanged.
    EXPECT_EQ(older.keys(),
        (QStringList {QStringLiteral("durationSeconds"), QStringLiteral("id"), QStringLiteral("text"),
            QStringLiteral("timestamp")}));
    EXPECT_EQ(older[QStringLiteral("id")].toString(), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_DOUBLE_EQ(older[QStringLiteral("timestamp")].toDouble(), 1.5);
}

// A file that can be neither read nor moved aside is never overwritten during the run.
TEST(HistoryStore, UnmovableDamagedFileDisablesSaving)
{
    // Each fixture makes moving the damaged file aside impossible in a different way.
    struct Fixture {
        const char* name;
        bool needsPermissions; // root reads and renames regardless of file modes
        QString folder;
        QString fileName;
    };
    const QString data = TestHome::path() + QStringLiteral("/data");
    // With 240 characters the file itself fits in a name, its dated quarantine name does not.
    const Fixture fixtures[] = {
        {"read-only folder, unreadable file", true, data + QStringLiteral("/locked"), QStringLiteral("history.json")},
        {"quarantine name too long", false, data + QStringLiteral("/long"),
            QString(235, QLatin1Char('h')) + QStringLiteral(".json")},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        // Root ignores file modes, so the permissions fixture would block nothing. It is skipped
        // when the effective user id is 0.
        if (f.needsPermissions && ::geteuid() == 0)
            continue;
        const QString path = f.folder + QLatin1Char('/') + f.fileName;
        // An id given as a number makes this file undecodable.
        const QByteArray original = "[{\"id\": 1}]";
        writeBytes(path, original);
        if (f.needsPermissions) {
            // A file with no permissions cannot be read. A folder without write permission cannot
            // have the file renamed inside it.
            QFile::setPermissions(path, QFileDevice::Permissions());
            QFile::setPermissions(f.folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }

        {
            LogCapture log;
            TranscriptionHistory history(path);
            EXPECT_TRUE(history.transcriptions().isEmpty());
            // Exactly one line, naming the full path, with the system's reason between the
            // parentheses.
            ASSERT_EQ(log.lines().size(), 1);
            EXPECT_TRUE(log.lines()[0].startsWith(
                QStringLiteral("Meravox: history.json is unreadable and could not be quarantined at %1 (").arg(path)))
                << qPrintable(log.lines()[0]);
            EXPECT_TRUE(log.lines()[0].endsWith(QStringLiteral(") — saves disabled for this run")));

            // Changes still work in memory; none reaches the disk.
            history.record(QStringLiteral("kept in memory"), std::nullopt, 1);
            history.clearAll();
            history.record(QStringLiteral("still in memory"), std::nullopt, 1);
            wait(history.saved());
            // After a record, a clear and another record, only the last entry is in memory.
            EXPECT_EQ(history.transcriptions().size(), 1);
        }
        // Permissions are restored so the checks below can read the file and list the folder.
        QFile::setPermissions(f.folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The file keeps its original bytes, and the folder holds no other file: no quarantine
        // copy and nothing left behind by a save.
        EXPECT_EQ(readBytes(path), original);
        EXPECT_EQ(QDir(f.folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList {f.fileName});
    }
}
