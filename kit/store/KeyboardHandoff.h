#pragma once

#include "kit/store/KeyboardDictationSnapshot.h"
#include "kit/store/KitEnums.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The hand-off between the companion keyboard and its host (the program that records), through
// the shared store: the keyboard sends commands with growing IDs; the host publishes its status
// and message, beats while it runs (KeyboardHeartbeat), writes the meter (KeyboardMeter) while
// recording and leaves the latest transcript. Keys and values are fixed by the keyboard.
namespace KeyboardHandoff {

// A status older than this many seconds since the last heartbeat reads as unavailable.
inline constexpr double freshSeconds = 8;

KeyboardDictationSnapshot snapshot(const QDateTime& now = QDateTime::currentDateTime());

// The keyboard's side: a command gets an ID larger than the last one even if the clock went back.
void sendCommand(KeyboardDictationCommand command, const QDateTime& now = QDateTime::currentDateTime());

// The host's side. Publishing any status but recording removes the meter; every publish
// is also a heartbeat.
void publishStatus(KeyboardDictationStatus status, const QString& message);
void heartbeat(const QDateTime& now = QDateTime::currentDateTime());
// The host is going away: unavailable with this message, no meter, no heartbeat.
void clear(const QString& message);
// The message for a dictation the host had to stop, in the interface language.
QString interruptionMessage();

// Unless keepExistingDate, also stamps now as the transcript's date.
void storeLatestTranscript(
    const QString& text, bool keepExistingDate = false, const QDateTime& now = QDateTime::currentDateTime());
std::optional<QString> latestTranscript();
std::optional<QDateTime> latestTranscriptDate();
void clearLatestTranscript();

} // namespace KeyboardHandoff
