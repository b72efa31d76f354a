#pragma once

#include <QString>

#include <optional>

// The Plan section's texts, in the interface language.
namespace SettingsTexts {

// "Free", "Account" … from the stored tier; "Not yet known" for none or an unknown one.
QString planName(const std::optional<QString>& tier);
// Whole minutes of the remaining seconds, truncated; 0 once the balance is a minute or more below
// zero (a dictation may overrun the balance by a few seconds).
qint64 remainingMinutes(qint64 seconds);
// "N min left today".
QString remainingLine(qint64 seconds);
QString planDescription(const std::optional<QString>& tier);

} // namespace SettingsTexts
