#pragma once

#include "store/KitEnums.h"
#include "store/SettingsStore.h"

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

namespace Key {
inline constexpr char useCorrection[] = "mvx_useCorrection";
inline constexpr char dataSharingConsent[] = "mvx_dataSharingConsent";
inline constexpr char languageMode[] = "mvx_languageMode";
inline constexpr char autoCopy[] = "mvx_autoCopy";
inline constexpr char transcriptionQuality[] = "mvx_transcriptionQuality";
inline constexpr char uiLanguage[] = "mvx_uiLanguage";
inline constexpr char fastEnglishFirst[] = "mvx_mac_fastEnglishFirst";
inline constexpr char englishWasReady[] = "mvx_mac_englishWasReady";
inline constexpr char englishSelfHealAt[] = "mvx_mac_englishSelfHealAt";
inline constexpr char englishLocaleCache[] = "mvx_mac_englishLocaleCache";
inline constexpr char onboardingComplete[] = "mvx_mac_onboardingComplete";
inline constexpr char deviceID[] = "mvx_deviceID";
inline constexpr char dictionary[] = "mvx_dictionary";
inline constexpr char spellKeptWords[] = "mvx_spellKeptWords";
inline constexpr char quotaTier[] = "mvx_quotaTier";
inline constexpr char quotaLimitSeconds[] = "mvx_quotaLimitSeconds";
inline constexpr char quotaRemainingSeconds[] = "mvx_quotaRemainingSeconds";
inline constexpr char quotaBestAllowed[] = "mvx_quotaBestAllowed";
inline constexpr char quotaCreditSeconds[] = "mvx_quotaCreditSeconds";
inline constexpr char quotaUpdatedAt[] = "mvx_quotaUpdatedAt";
inline constexpr char axPromptShown[] = "mvx_axPromptShown"; // in the local store
inline constexpr char shortcut[] = "mvx_shortcut";
inline constexpr char backendURL[] = "mvx_backendURL";
inline constexpr char backendAnonKey[] = "mvx_backendAnonKey";

// Companion keyboard.
inline constexpr char keyboardLang[] = "mvx_keyboardLang";
inline constexpr char keyboardHaptics[] = "mvx_keyboardHaptics";
inline constexpr char appearanceMode[] = "mvx_appearanceMode";
inline constexpr char accentTheme[] = "mvx_accentTheme";
inline constexpr char lifetimeWords[] = "mvx_lifetimeWords";
inline constexpr char lifetimeDictations[] = "mvx_lifetimeDictations";
inline constexpr char lifetimeAudioSeconds[] = "mvx_lifetimeAudioSeconds";
inline constexpr char lifetimeCostSeconds[] = "mvx_lifetimeCostSeconds";
inline constexpr char lifetimeSeeded[] = "mvx_lifetimeSeeded";
inline constexpr char latestTranscript[] = "mvx_latestTranscript";
inline constexpr char latestTranscriptDate[] = "mvx_latestTranscriptDate";
inline constexpr char keyboardStatus[] = "mvx_keyboardStatus";
inline constexpr char keyboardMessage[] = "mvx_keyboardMessage";
inline constexpr char keyboardHeartbeat[] = "mvx_keyboardHeartbeat";
inline constexpr char keyboardCommand[] = "mvx_keyboardCommand";
inline constexpr char keyboardCommandID[] = "mvx_keyboardCommandID";
inline constexpr char keyboardMeter[] = "mvx_keyboardMeter";
} // namespace Key

inline constexpr char meterFileName[] = "keyboard-meter.bin";

// The shared store ($XDG_CONFIG_HOME/meravox/meravox.conf), opened once per process.
SettingsStore& store();
// The application's own store for the few keys not shared with the keyboard (local.conf).
SettingsStore& localStore();
// $XDG_DATA_HOME/meravox, created on first use.
QString sharedFolder();

bool interfaceLanguageIsAmharic();
// Picks one of two texts by the interface language.
QString text(const QString& english, const QString& amharic);

bool autoCopy();
MeravoxTranscriptionQuality transcriptionQuality();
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
