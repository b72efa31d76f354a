#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>

// The languages a dictation may be in, stored under `mvx_languageMode` by raw value.
enum class DictationLanguage { amharic, amharicEnglish, english };

// "am", "am-en", "en".
QString rawValue(DictationLanguage language);
std::optional<DictationLanguage> dictationLanguageFromRaw(const QString& raw);
std::optional<DictationLanguage> settingFromRaw(std::type_identity<DictationLanguage>, const QString& raw);
// The label in the interface language.
QString displayName(DictationLanguage language);
// The language codes a cloud transcription asks for.
QStringList cloudLanguageCodes(DictationLanguage language);
