/*
 * Converts the kit's enumerations to and from the strings kept in the shared store. Status and
 * command go through lookup tables that are scanned in order; the settings enums use direct
 * comparisons.
 */
#include "kit/store/KitEnums.h"

#include <array>
#include <utility>

namespace {

constexpr std::array statusNames {
    std::pair {KeyboardDictationStatus::unavailable, "unavailable"},
    std::pair {KeyboardDictationStatus::ready, "ready"},
    std::pair {KeyboardDictationStatus::recording, "recording"},
    std::pair {KeyboardDictationStatus::transcribing, "transcribing"},
    std::pair {KeyboardDictationStatus::polishing, "polishing"},
    std::pair {KeyboardDictationStatus::result, "result"},
    std::pair {KeyboardDictationStatus::failed, "failed"},
};

constexpr std::array commandNames {
    std::pair {KeyboardDictationCommand::start, "start"},
    std::pair {KeyboardDictationCommand::stop, "stop"},
    std::pair {KeyboardDictationCommand::cancel, "cancel"},
};

// A value missing from the table gives an empty string rather than a name.
template <typename Enum, std::size_t N>
QString nameOf(const std::array<std::pair<Enum, const char*>, N>& table, Enum value)
{
    for (const auto& [v, name] : table)
        if (v == value)
            return QString::fromLatin1(name);
    return {};
}

// Matching is exact and case-sensitive: "Recording" gives nothing, as does any unlisted string.
template <typename Enum, std::size_t N>
std::optional<Enum> valueOf(const std::array<std::pair<Enum, const char*>, N>& table, const QString& raw)
{
    for (const auto& [v, name] : table)
        if (raw == QLatin1String(name))
            return v;
    return std::nullopt;
}

} // namespace

QString rawValue(MeravoxTranscriptionQuality value)
{
    // Any value other than fast is written as best; settingFromRaw reads the same two strings
    // back.
    return value == MeravoxTranscriptionQuality::fast ? QStringLiteral("fast") : QStringLiteral("best");
}

QString rawValue(MeravoxAppearance value)
{
    // Any value other than dark is written as light.
    return value == MeravoxAppearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

QString rawValue(MeravoxAccent)
{
    // The accent has one value, so it always writes green.
    return QStringLiteral("green");
}

QString rawValue(KeyboardDictationStatus value)
{
    return nameOf(statusNames, value);
}

QString rawValue(KeyboardDictationCommand value)
{
    return nameOf(commandNames, value);
}

std::optional<KeyboardDictationStatus> keyboardDictationStatusFromRaw(const QString& raw)
{
    return valueOf(statusNames, raw);
}

std::optional<KeyboardDictationCommand> keyboardDictationCommandFromRaw(const QString& raw)
{
    return valueOf(commandNames, raw);
}

std::optional<MeravoxTranscriptionQuality> settingFromRaw(
    std::type_identity<MeravoxTranscriptionQuality>, const QString& raw)
{
    if (raw == QLatin1String("fast"))
        return MeravoxTranscriptionQuality::fast;
    if (raw == QLatin1String("best"))
        return MeravoxTranscriptionQuality::best;
    // Any other string, including one that differs only in case, gives nothing, so the setting
    // reads as its default.
    return std::nullopt;
}
