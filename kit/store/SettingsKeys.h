#pragma once

#include "kit/store/DictationLanguage.h"
#include "kit/store/KitEnums.h"
#include "kit/store/SettingsKey.h"

// Every setting and small piece of persistent state: one row per key with its type, the value it
// reads as when absent, and its file. Values written by other products (the companion keyboard)
// keep their names and forms.
namespace SharedStore::Key {

using OptionalString = std::optional<QString>;

// Dictation.
inline const SettingsKey<bool> useCorrection {"mvx_useCorrection", true};
inline const SettingsKey<bool> dataSharingConsent {"mvx_dataSharingConsent", false};
inline const SettingsKey<DictationLanguage> languageMode {"mvx_languageMode", DictationLanguage::amharicEnglish};
inline const SettingsKey<bool> autoCopy {"mvx_autoCopy", true};
inline const SettingsKey<MeravoxTranscriptionQuality> transcriptionQuality {
    "mvx_transcriptionQuality", MeravoxTranscriptionQuality::best};
// English only when it holds exactly "en".
inline const SettingsKey<QString> uiLanguage {"mvx_uiLanguage", QStringLiteral("am")};
inline const SettingsKey<bool> fastEnglishFirst {"mvx_mac_fastEnglishFirst", true};
inline const SettingsKey<bool> englishWasReady {"mvx_mac_englishWasReady", false};
// Seconds since 1970 of the last self-heal relaunch.
inline const SettingsKey<double> englishSelfHealAt {"mvx_mac_englishSelfHealAt", 0};
inline const SettingsKey<OptionalString> englishLocaleCache {"mvx_mac_englishLocaleCache", std::nullopt};
inline const SettingsKey<bool> onboardingComplete {"mvx_mac_onboardingComplete", false};
inline const SettingsKey<OptionalString> deviceID {"mvx_deviceID", std::nullopt};
inline const SettingsKey<QStringList> dictionary {"mvx_dictionary", {}};
inline const SettingsKey<QStringList> spellKeptWords {"mvx_spellKeptWords", {}};
// Empty: the default chord.
inline const SettingsKey<QString> shortcut {"mvx_shortcut", {}};
// The user agreed that Meravox keeps its shortcut among GNOME's keyboard shortcuts (Wayland).
inline const SettingsKey<bool> gnomeKeybindingAgreed {"mvx_gnomeKeybindingAgreed", false, SettingsScope::local};
// The compositor configuration line the user was last told to add (Wayland without a portal).
inline const SettingsKey<QString> shortcutLineTold {"mvx_shortcutLineTold", {}, SettingsScope::local};
// Empty: the build's default.
inline const SettingsKey<QString> backendURL {"mvx_backendURL", {}};
inline const SettingsKey<QString> backendAnonKey {"mvx_backendAnonKey", {}};
inline const SettingsKey<bool> axPromptShown {"mvx_axPromptShown", false, SettingsScope::local};
// The input device's id; absent: the sound server's default. This computer's devices only.
inline const SettingsKey<OptionalString> microphone {"mvx_microphone", std::nullopt, SettingsScope::local};
// The RemoteDesktop portal's token for the next session without asking the user again.
inline const SettingsKey<OptionalString> remoteDesktopRestoreToken {
    "mvx_remoteDesktopRestoreToken", std::nullopt, SettingsScope::local};

// Updates. Empty feed URL or key: the build's defaults.
inline const SettingsKey<QString> updateFeedURL {"mvx_updateFeedURL", {}};
inline const SettingsKey<QString> updatePublicKey {"mvx_updatePublicKey", {}};
inline const SettingsKey<bool> autoUpdateCheck {"mvx_autoUpdateCheck", true};
inline const SettingsKey<std::optional<QDateTime>> lastUpdateCheckAt {
    "mvx_lastUpdateCheckAt", std::nullopt, SettingsScope::local};
inline const SettingsKey<std::optional<QDateTime>> lastUpdateFailureAt {
    "mvx_lastUpdateFailureAt", std::nullopt, SettingsScope::local};
inline const SettingsKey<OptionalString> updateAnnouncedVersion {
    "mvx_updateAnnouncedVersion", std::nullopt, SettingsScope::local};

// Quota snapshot.
inline const SettingsKey<OptionalString> quotaTier {"mvx_quotaTier", std::nullopt};
inline const SettingsKey<std::optional<qint64>> quotaLimitSeconds {"mvx_quotaLimitSeconds", std::nullopt};
inline const SettingsKey<std::optional<qint64>> quotaRemainingSeconds {"mvx_quotaRemainingSeconds", std::nullopt};
inline const SettingsKey<std::optional<bool>> quotaBestAllowed {"mvx_quotaBestAllowed", std::nullopt};
inline const SettingsKey<qint64> quotaCreditSeconds {"mvx_quotaCreditSeconds", 0};
inline const SettingsKey<std::optional<QDateTime>> quotaUpdatedAt {"mvx_quotaUpdatedAt", std::nullopt};

// Companion keyboard.
inline const SettingsKey<OptionalString> keyboardLang {"mvx_keyboardLang", std::nullopt};
inline const SettingsKey<std::optional<bool>> keyboardHaptics {"mvx_keyboardHaptics", std::nullopt};
inline const SettingsKey<OptionalString> appearanceMode {"mvx_appearanceMode", std::nullopt};
inline const SettingsKey<OptionalString> accentTheme {"mvx_accentTheme", std::nullopt};
inline const SettingsKey<qint64> lifetimeWords {"mvx_lifetimeWords", 0};
inline const SettingsKey<qint64> lifetimeDictations {"mvx_lifetimeDictations", 0};
inline const SettingsKey<double> lifetimeAudioSeconds {"mvx_lifetimeAudioSeconds", 0};
inline const SettingsKey<double> lifetimeCostSeconds {"mvx_lifetimeCostSeconds", 0};
inline const SettingsKey<bool> lifetimeSeeded {"mvx_lifetimeSeeded", false};
inline const SettingsKey<OptionalString> latestTranscript {"mvx_latestTranscript", std::nullopt};
inline const SettingsKey<std::optional<QDateTime>> latestTranscriptDate {"mvx_latestTranscriptDate", std::nullopt};
inline const SettingsKey<QString> keyboardStatus {"mvx_keyboardStatus", {}};
inline const SettingsKey<QString> keyboardMessage {"mvx_keyboardMessage", {}};
// Seconds since 1970 of the keyboard session's last sign of life; 0: none.
inline const SettingsKey<double> keyboardHeartbeat {"mvx_keyboardHeartbeat", 0};
inline const SettingsKey<QString> keyboardCommand {"mvx_keyboardCommand", {}};
inline const SettingsKey<qint64> keyboardCommandID {"mvx_keyboardCommandID", 0};
inline const SettingsKey<OptionalString> keyboardMeter {"mvx_keyboardMeter", std::nullopt};

} // namespace SharedStore::Key
