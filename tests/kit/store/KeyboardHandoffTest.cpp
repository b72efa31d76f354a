#include "kit/store/KeyboardHandoff.h"
#include "TestHome.h"
#include "kit/store/KeyboardHeartbeat.h"
#include "kit/store/KeyboardMeter.h"
#include "kit/store/SharedStore.h"

#include <QFile>

#include <gtest/gtest.h>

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

    KeyboardHandoff::heartbeat(now.addSecs(-7));
    auto fresh = KeyboardHandoff::snapshot(now);
    EXPECT_TRUE(fresh.isSessionFresh);
    EXPECT_EQ(fresh.status, KeyboardDictationStatus::recording);
    EXPECT_EQ(fresh.message, QStringLiteral("Listening"));

    KeyboardHandoff::heartbeat(now.addSecs(-9));
    auto stale = KeyboardHandoff::snapshot(now);
    EXPECT_FALSE(stale.isSessionFresh);
    EXPECT_EQ(stale.status, KeyboardDictationStatus::unavailable);
    EXPECT_EQ(stale.message, QStringLiteral("Open Meravox to dictate"));

    KeyboardHandoff::heartbeat(now);
    SharedStore::store().setString(key(SharedStore::Key::keyboardStatus), QStringLiteral("dancing"));
    EXPECT_EQ(KeyboardHandoff::snapshot(now).status, KeyboardDictationStatus::unavailable);
}

TEST(KeyboardHandoff, CommandIdentifiersOnlyGrow)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
    KeyboardHandoff::sendCommand(KeyboardDictationCommand::start, now);
    EXPECT_EQ(KeyboardHandoff::snapshot(now).commandID, 1'800'000'000'000);
    // Same millisecond, or a clock that went back: still a new identifier.
    KeyboardHandoff::sendCommand(KeyboardDictationCommand::stop, now.addSecs(-60));
    auto snapshot = KeyboardHandoff::snapshot(now);
    EXPECT_EQ(snapshot.commandID, 1'800'000'000'001);
    EXPECT_EQ(snapshot.command, KeyboardDictationCommand::stop);
}

TEST(KeyboardHandoff, PublishingStatusClearsTheMeterUnlessRecording)
{
    ASSERT_TRUE(KeyboardMeter::write(0.5f, {0.1f}));
    KeyboardHandoff::publishStatus(KeyboardDictationStatus::recording, QStringLiteral(""));
    EXPECT_TRUE(QFile::exists(KeyboardMeter::filePath()));
    EXPECT_TRUE(KeyboardHandoff::snapshot().isSessionFresh);

    KeyboardHandoff::publishStatus(KeyboardDictationStatus::transcribing, QStringLiteral("…"));
    EXPECT_FALSE(QFile::exists(KeyboardMeter::filePath()));
    EXPECT_EQ(KeyboardHandoff::snapshot().status, KeyboardDictationStatus::transcribing);

    ASSERT_TRUE(KeyboardMeter::write(0.5f, {0.1f}));
    KeyboardHandoff::clear(QStringLiteral("bye"));
    EXPECT_FALSE(QFile::exists(KeyboardMeter::filePath()));
    EXPECT_FALSE(SharedStore::store().contains(key(SharedStore::Key::keyboardHeartbeat)));
    EXPECT_EQ(SharedStore::store().stringValue(key(SharedStore::Key::keyboardMessage)), QStringLiteral("bye"));
}

TEST(KeyboardHandoff, LatestTranscriptKeepsItsDateWhenAsked)
{
    const QDateTime first = QDateTime::fromString(QStringLiteral("2026-01-02T03:04:05.000Z"), Qt::ISODateWithMs);
    KeyboardHandoff::storeLatestTranscript(QStringLiteral("ሰላም"), false, first);
    KeyboardHandoff::storeLatestTranscript(QStringLiteral("ሰላም ነው"), true, first.addDays(1));
    EXPECT_EQ(KeyboardHandoff::latestTranscript(), QStringLiteral("ሰላም ነው"));
    EXPECT_EQ(KeyboardHandoff::latestTranscriptDate(), first);
    KeyboardHandoff::clearLatestTranscript();
    EXPECT_FALSE(KeyboardHandoff::latestTranscript());
    EXPECT_FALSE(KeyboardHandoff::latestTranscriptDate());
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
