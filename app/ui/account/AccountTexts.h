#pragma once

#include "cloud/auth/AccountKind.h"

#include <QString>

#include <optional>

// The lines of the account page, in the interface language, from the account and the stored
// allowance. Pure functions, so the page and its tests agree on every figure.
namespace AccountTexts {

// The e-mail when there is one, else who the account is by its kind.
QString accountLine(const AccountKind& account, const QString& email);
// The plan's name and its daily minutes ("Free plan · 3 min/day"). A limit below 1 counts as none.
QString planLine(const std::optional<QString>& tier, std::optional<qint64> limitSeconds, bool signedIn);
// Nothing unless both today's remaining seconds and the limit are known.
std::optional<QString> remainingLine(std::optional<qint64> remainingSeconds, std::optional<qint64> limitSeconds);
// Nothing below one second of credit.
std::optional<QString> creditLine(qint64 creditSeconds);
// "1 h", "1 h 1 m", "59 s", "5 m"; negative reads as 0.
QString duration(qint64 seconds);

} // namespace AccountTexts
