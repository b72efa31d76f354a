#pragma once

#include "kit/store/KitEnums.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SettingsStore.h"

#include <QString>
#include <QStringList>

#include <optional>

// The one key–value store that holds every setting and small piece of persistent state, shared
// with a companion keyboard of the same product, plus the shared folder for files. What the
// values mean lives beside it: QuotaSnapshot, UserWords, DeviceID, BackendConfiguration,
// LifetimeStats and KeyboardHandoff.
namespace SharedStore {

inline constexpr char appGroupIdentifier[] = "group.com.tamsel.meravox";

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

// Tests only: forget the opened stores and the shared folder so the next use resolves them
// from the (changed) environment.
void resetForTesting();

} // namespace SharedStore
