/*
 * Implements both sides of the keyboard hand-off as reads and writes of shared-store keys. Each
 * multi-key update runs in one store batch, so its keys are written together, and each read of a
 * previous value is grouped with the write that depends on it.
 */
#include "kit/store/KeyboardHandoff.h"

#include "kit/store/KeyboardMeter.h"
#include "kit/store/SharedStore.h"

#include <QCoreApplication>

#include <algorithm>

namespace KeyboardHandoff {

namespace {

double secondsSince1970(const QDateTime& d)
{
    return static_cast<double>(d.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

KeyboardDictationSnapshot snapshot(const QDateTime& now)
{
    using namespace SharedStore;
    KeyboardDictationSnapshot snapshot;
    const double beat = value(Key::keyboardHeartbeat);
    // The beat is stored in seconds since 1970. With freshSeconds at 8, a beat at 100.0 reads as
    // fresh at 107.5 and as stale at 108.0. A beat of 0 or less is never fresh.
    const bool fresh = beat > 0 && secondsSince1970(now) - beat < freshSeconds;
    if (fresh) {
        snapshot.status
            = keyboardDictationStatusFromRaw(value(Key::keyboardStatus)).value_or(KeyboardDictationStatus::unavailable);
        snapshot.message = value(Key::keyboardMessage);
        snapshot.isSessionFresh = true;
    } else {
        snapshot.status = KeyboardDictationStatus::unavailable;
        snapshot.message = QStringLiteral("Open Meravox to dictate");
        snapshot.isSessionFresh = false;
    }
    // The command is read whether or not the status is fresh, so a pending command is seen even
    // while the heartbeat is stale.
    snapshot.command = keyboardDictationCommandFromRaw(value(Key::keyboardCommand));
    snapshot.commandID = value(Key::keyboardCommandID);
    return snapshot;
}

void sendCommand(KeyboardDictationCommand command, const QDateTime& now)
{
    using namespace SharedStore;
    store().batch([&] {
        // Example: a last ID of 1,000,005 and a clock reading of 999,000 ms give 1,000,006. When
        // the clock is ahead of the last ID, its own millisecond time is used.
        const qint64 next = std::max(now.toMSecsSinceEpoch(), value(Key::keyboardCommandID) + 1);
        setValue(Key::keyboardCommand, rawValue(command));
        setValue(Key::keyboardCommandID, next);
    });
}

void publishStatus(KeyboardDictationStatus status, const QString& message)
{
    using namespace SharedStore;
    store().batch([&] {
        setValue(Key::keyboardStatus, rawValue(status));
        setValue(Key::keyboardMessage, message);
        if (status != KeyboardDictationStatus::recording)
            KeyboardMeter::remove();
        // Stamps the current time, so every publish also keeps the status fresh.
        heartbeat();
    });
}

void heartbeat(const QDateTime& now)
{
    SharedStore::setValue(SharedStore::Key::keyboardHeartbeat, secondsSince1970(now));
}

void clear(const QString& message)
{
    using namespace SharedStore;
    store().batch([&] {
        setValue(Key::keyboardStatus, rawValue(KeyboardDictationStatus::unavailable));
        setValue(Key::keyboardMessage, message);
        KeyboardMeter::remove();
        remove(Key::keyboardHeartbeat);
    });
}

QString interruptionMessage()
{
    return QCoreApplication::translate("KeyboardHandoff", "Stopped — recording saved in Meravox");
}

void storeLatestTranscript(const QString& text, bool keepExistingDate, const QDateTime& now)
{
    SharedStore::setValue(SharedStore::Key::latestTranscript, text);
    // With keepExistingDate, the previous date, or its absence, stays as it was.
    if (!keepExistingDate)
        SharedStore::setValue(SharedStore::Key::latestTranscriptDate, now);
}

std::optional<QString> latestTranscript()
{
    return SharedStore::value(SharedStore::Key::latestTranscript);
}

std::optional<QDateTime> latestTranscriptDate()
{
    return SharedStore::value(SharedStore::Key::latestTranscriptDate);
}

void clearLatestTranscript()
{
    SharedStore::remove(SharedStore::Key::latestTranscript);
    SharedStore::remove(SharedStore::Key::latestTranscriptDate);
}

} // namespace KeyboardHandoff
