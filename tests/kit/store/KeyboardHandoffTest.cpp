#include "TestHome.h"
#include "kit/store/KeyboardHeartbeat.h"
#include "kit/store/SharedStore.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
template <typename Key> QString key(const Key& k)
{
    return k.key();
}
} // namespace

TEST(KeyboardHandoff, SnapshotFreshness)
{
    const QDateTime now = QDateTime::currentDateTime();
    SharedStore::store().setString(key(SharedStore::Key::keyboardStatus), QStringLiteral("recording"));
    SharedStore::store().setString(key(SharedStore::Key::keyboardMessage), QStringLiteral("Listening"));

    SharedStore::heartbeat(now.addSecs(-7));
    auto fresh = SharedStore::keyboardSnapshot(now);
    EXPECT_TRUE(fresh.isSessionFresh);
    EXPECT_EQ(fresh.status, KeyboardDictationStatus::recording);
    EXPECT_EQ(fresh.message, QStringLiteral("Listening"));

    SharedStore::heartbeat(now.addSecs(-9));
    auto stale = SharedStore::keyboardSnapshot(now);
    EXPECT_FALSE(stale.isSessionFresh);
    EXPECT_EQ(stale.status, KeyboardDictationStatus::unavailable);
    EXPECT_EQ(stale.message, QStringLiteral("Open Meravox to dictate"));

    SharedStore::heartbeat(now);
    SharedStore::store().setString(key(SharedStore::Key::keyboardStatus), QStringLiteral("dancing"));
    EXPECT_EQ(SharedStore::keyboardSnapshot(now).status, KeyboardDictationStatus::unavailable);
}

TEST(KeyboardHandoff, CommandIdentifiersOnlyGrow)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
    SharedStore::sendKeyboardCommand(KeyboardDictationCommand::start, now);
    EXPECT_EQ(SharedStore::keyboardSnapshot(now).commandID, 1'800'000'000'000);
    // Same millisecond, or a clock that went back: still a new identifier.
    SharedStore::sendKeyboardCommand(KeyboardDictationCommand::stop, now.addSecs(-60));
    auto snapshot = SharedStore::keyboardSnapshot(now);
    EXPECT_EQ(snapshot.commandID, 1'800'000'000'001);
    EXPECT_EQ(snapshot.command, KeyboardDictationCommand::stop);
}

TEST(KeyboardHandoff, MeterFileRoundTripAndShortFiles)
{
    const QList<float> bands {0.25f, 0.5f, 1.0f};
    ASSERT_TRUE(SharedStore::writeMeter(1.7f, bands));
    QFile file(SharedStore::meterFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    ASSERT_EQ(bytes.size(), 16);
    // Little-endian float32, level clamped to 1.
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("0000803f"));
    auto reading = SharedStore::readMeter();
    EXPECT_EQ(reading.level, 1.0f);
    EXPECT_EQ(reading.bands, bands);

    ASSERT_TRUE(SharedStore::writeMeter(std::numeric_limits<float>::quiet_NaN(), {}));
    EXPECT_EQ(SharedStore::readMeter().level, 0.0f);
    ASSERT_TRUE(SharedStore::writeMeter(-2.0f, {}));
    EXPECT_EQ(SharedStore::readMeter().level, 0.0f);

    for (const QByteArray& shortContent : {QByteArray(), QByteArray("\x01\x02\x03", 3)}) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(shortContent);
        file.close();
        reading = SharedStore::readMeter();
        EXPECT_EQ(reading.level, 0.0f);
        EXPECT_TRUE(reading.bands.isEmpty());
    }
    QFile::remove(SharedStore::meterFilePath());
    EXPECT_TRUE(SharedStore::readMeter().bands.isEmpty());
}

TEST(KeyboardHandoff, PublishingStatusClearsTheMeterUnlessRecording)
{
    ASSERT_TRUE(SharedStore::writeMeter(0.5f, {0.1f}));
    SharedStore::publishKeyboardStatus(KeyboardDictationStatus::recording, QStringLiteral(""));
    EXPECT_TRUE(QFile::exists(SharedStore::meterFilePath()));
    EXPECT_TRUE(SharedStore::keyboardSnapshot().isSessionFresh);

    SharedStore::publishKeyboardStatus(KeyboardDictationStatus::transcribing, QStringLiteral("…"));
    EXPECT_FALSE(QFile::exists(SharedStore::meterFilePath()));
    EXPECT_EQ(SharedStore::keyboardSnapshot().status, KeyboardDictationStatus::transcribing);

    ASSERT_TRUE(SharedStore::writeMeter(0.5f, {0.1f}));
    SharedStore::clearKeyboard(QStringLiteral("bye"));
    EXPECT_FALSE(QFile::exists(SharedStore::meterFilePath()));
    EXPECT_FALSE(SharedStore::store().contains(key(SharedStore::Key::keyboardHeartbeat)));
    EXPECT_EQ(SharedStore::store().stringValue(key(SharedStore::Key::keyboardMessage)), QStringLiteral("bye"));
}

TEST(KeyboardHandoff, LifetimeStatisticsAddAndSeedOnce)
{
    SharedStore::addLifetimeStats(10, 3.5, 2.0);
    SharedStore::addLifetimeStats(-4, -1.0, 1.0);
    auto stats = SharedStore::lifetimeStats();
    EXPECT_EQ(stats.words, 10);
    EXPECT_EQ(stats.dictations, 2);
    EXPECT_DOUBLE_EQ(stats.audioSeconds, 3.5);
    EXPECT_DOUBLE_EQ(stats.costSeconds, 3.0);

    SharedStore::seedLifetimeStats(500, 40, 900.25, 800.0);
    stats = SharedStore::lifetimeStats();
    EXPECT_EQ(stats.words, 500);
    EXPECT_EQ(stats.dictations, 40);
    EXPECT_DOUBLE_EQ(stats.audioSeconds, 900.25);

    SharedStore::seedLifetimeStats(9999, 9999, 1, 1); // only once
    EXPECT_EQ(SharedStore::lifetimeStats().dictations, 40);
}

TEST(KeyboardHandoff, SeedingNeverLowersHigherCounters)
{
    for (int i = 0; i < 3; ++i)
        SharedStore::addLifetimeStats(100, 1, 1);
    SharedStore::seedLifetimeStats(5, 2, 1, 1);
    EXPECT_EQ(SharedStore::lifetimeStats().words, 300);
    EXPECT_EQ(SharedStore::store().boolValue(key(SharedStore::Key::lifetimeSeeded)), true);
}

TEST(KeyboardHandoff, LatestTranscriptKeepsItsDateWhenAsked)
{
    const QDateTime first = QDateTime::fromString(QStringLiteral("2026-01-02T03:04:05.000Z"), Qt::ISODateWithMs);
    SharedStore::storeLatestTranscript(QStringLiteral("ሰላም"), false, first);
    SharedStore::storeLatestTranscript(QStringLiteral("ሰላም ነው"), true, first.addDays(1));
    EXPECT_EQ(SharedStore::latestTranscript(), QStringLiteral("ሰላም ነው"));
    EXPECT_EQ(SharedStore::latestTranscriptDate(), first);
    SharedStore::clearLatestTranscript();
    EXPECT_FALSE(SharedStore::latestTranscript());
    EXPECT_FALSE(SharedStore::latestTranscriptDate());
}

TEST(KeyboardHandoff, HeartbeatTaskBeatsUntilCancelled)
{
    KeyboardHeartbeat beat;
    beat.start();
    const double first = SharedStore::store().doubleValue(key(SharedStore::Key::keyboardHeartbeat)).value_or(0);
    EXPECT_GT(first, 0);
    EXPECT_TRUE(beat.isActive());
    beat.cancel();
    EXPECT_FALSE(beat.isActive());
}
