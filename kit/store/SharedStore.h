#pragma once

#include "kit/store/KitEnums.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SettingsStore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The one key–value store that holds every setting and small piece of persistent state, shared
// with a companion keyboard of the same product, plus the shared folder for files.
namespace SharedStore {

inline constexpr char appGroupIdentifier[] = "group.com.tamsel.meravox";

inline constexpr char meterFileName[] = "keyboard-meter.bin";

// The shared store ($XDG_CONFIG_HOME/meravox/meravox.conf), opened once per process.
SettingsStore& store();
// The application's own store for the few keys not shared with the keyboard (local.conf).
SettingsStore& localStore();
// The file a key lives in.
SettingsStore& storeFor(SettingsScope scope);
// $XDG_DATA_HOME/meravox, created on first use.
QString sharedFolder();

// Typed reads and writes through the settings table (SettingsKeys.h). A value of the wrong type
// reads as the key's default.
template <typename T> T value(const SettingsKey<T>& key)
{
    if constexpr (IsOptionalSetting<T>::value)
        return SettingsCodec::read<typename T::value_type>(storeFor(key.scope), key.key());
    else
        return SettingsCodec::read<T>(storeFor(key.scope), key.key()).value_or(key.defaultValue);
}

template <typename T> void setValue(const SettingsKey<T>& key, const std::type_identity_t<T>& value)
{
    if constexpr (IsOptionalSetting<T>::value) {
        if (!value)
            storeFor(key.scope).remove(key.key());
        else
            SettingsCodec::write(storeFor(key.scope), key.key(), *value);
    } else {
        SettingsCodec::write(storeFor(key.scope), key.key(), value);
    }
}

template <typename T> void remove(const SettingsKey<T>& key)
{
    storeFor(key.scope).remove(key.key());
}

template <typename T> bool contains(const SettingsKey<T>& key)
{
    return storeFor(key.scope).contains(key.key());
}

bool interfaceLanguageIsAmharic();
// Picks one of two texts by the interface language.
QString text(const QString& english, const QString& amharic);

bool autoCopy();
MeravoxTranscriptionQuality transcriptionQuality();
DictationLanguage dictationLanguage();
// The dictation language: mvx_languageMode, unless this process was given its own.
std::optional<QString> languageMode();
// A language for this process only (`meravox transcribe --language`); the stored setting, which a
// running application and other runs share, is never touched. Nothing clears it.
void setProcessLanguageMode(std::optional<QString> mode);
QStringList languageCodesForCloud();
bool englishAllowed();

// Quota snapshot reads.
std::optional<QString> quotaTier();
std::optional<qint64> quotaLimitSeconds();
// Only a snapshot written on now's calendar day (local time) counts; below 1 reads as 0.
std::optional<qint64> quotaRemainingSeconds(const QDateTime& now = QDateTime::currentDateTime());
std::optional<bool> quotaBestAllowed();
qint64 quotaCreditSeconds();
std::optional<QDateTime> quotaUpdatedAt();

// Merges a quota report into the snapshot. Reports for the same tier and limit that arrive
// within 60 s of each other on the same day may only lower the stored remaining balance.
void updateQuota(const std::optional<QString>& tier, std::optional<qint64> limitSeconds,
    std::optional<qint64> remainingSeconds, std::optional<bool> bestAllowed, std::optional<qint64> creditSeconds,
    const QDateTime& now = QDateTime::currentDateTime());

QStringList personalDictionary();
// False when the trimmed word is empty or already present in any letter case.
bool addToPersonalDictionary(const QString& word);

QStringList keptSpellings();
void keepSpelling(const QString& word);
void clearKeptSpellings();

// Upper-case hyphenated UUID, created and stored on first read.
QString deviceID();

// The backend's project base URL and anonymous key: settings override the build's defaults.
// Only https:// and loopback http:// are accepted; an empty URL means no backend is configured.
QUrl backendURL();
QString backendAnonKey();
bool isAcceptableBackendURL(const QUrl& url);

// Companion keyboard.
struct LifetimeStats {
    qint64 words = 0;
    qint64 dictations = 0;
    double audioSeconds = 0;
    double costSeconds = 0;
};

struct KeyboardDictationSnapshot {
    KeyboardDictationStatus status = KeyboardDictationStatus::unavailable;
    QString message;
    std::optional<KeyboardDictationCommand> command;
    qint64 commandID = 0;
    bool isSessionFresh = false;
};

struct MeterReading {
    float level = 0;
    QList<float> bands;
};

LifetimeStats lifetimeStats();
void addLifetimeStats(qint64 words, double audioSeconds, double costSeconds);
void seedLifetimeStats(qint64 words, qint64 dictations, double audioSeconds, double costSeconds);

void storeLatestTranscript(
    const QString& text, bool keepExistingDate = false, const QDateTime& now = QDateTime::currentDateTime());
std::optional<QString> latestTranscript();
std::optional<QDateTime> latestTranscriptDate();
void clearLatestTranscript();

KeyboardDictationSnapshot keyboardSnapshot(const QDateTime& now = QDateTime::currentDateTime());
void publishKeyboardStatus(KeyboardDictationStatus status, const QString& message);
void heartbeat(const QDateTime& now = QDateTime::currentDateTime());
void sendKeyboardCommand(KeyboardDictationCommand command, const QDateTime& now = QDateTime::currentDateTime());
QString meterFilePath();
bool writeMeter(float level, const QList<float>& bands);
MeterReading readMeter();
void clearKeyboard(const QString& message);
QString keyboardInterruptionMessage();

// Tests only: forget the opened stores and the shared folder so the next use resolves them
// from the (changed) environment.
void resetForTesting();

} // namespace SharedStore
