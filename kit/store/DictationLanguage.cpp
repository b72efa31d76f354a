/*
 * Maps each dictation language to its stored raw string and translatable label through one table,
 * and to the locale codes sent for cloud transcription.
 */
#include "kit/store/DictationLanguage.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

struct Row {
    DictationLanguage language;
    const char* raw;
    const char* label;
};

constexpr Row rows[] = {
    {DictationLanguage::amharic, "am", QT_TRANSLATE_NOOP("DictationLanguage", "Amharic only")},
    {DictationLanguage::amharicEnglish, "am-en", QT_TRANSLATE_NOOP("DictationLanguage", "Amharic + English")},
    {DictationLanguage::english, "en", QT_TRANSLATE_NOOP("DictationLanguage", "English only")},
};

const Row& rowOf(DictationLanguage language)
{
    for (const Row& row : rows)
        if (row.language == language)
            return row;
    // A value not in the table reads as the Amharic + English row.
    return rows[1];
}

} // namespace

QString rawValue(DictationLanguage language)
{
    return QString::fromLatin1(rowOf(language).raw);
}

// The match is exact and case-sensitive. Anything else, including an empty string, gives nothing,
// so the setting reads as its default.
std::optional<DictationLanguage> dictationLanguageFromRaw(const QString& raw)
{
    for (const Row& row : rows)
        if (raw == QLatin1String(row.raw))
            return row.language;
    return std::nullopt;
}

std::optional<DictationLanguage> settingFromRaw(std::type_identity<DictationLanguage>, const QString& raw)
{
    return dictationLanguageFromRaw(raw);
}

QString displayName(DictationLanguage language)
{
    return QCoreApplication::translate("DictationLanguage", rowOf(language).label);
}

QStringList cloudLanguageCodes(DictationLanguage language)
{
    switch (language) {
    case DictationLanguage::amharic:
        return {QStringLiteral("am-ET")};
    case DictationLanguage::english:
        return {QStringLiteral("en-US")};
    case DictationLanguage::amharicEnglish:
        break;
    }
    // The mixed mode asks for both codes, Amharic first.
    return {QStringLiteral("am-ET"), QStringLiteral("en-US")};
}
