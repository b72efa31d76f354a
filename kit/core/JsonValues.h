#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>

#include <optional>

// Reading the JSON of our files and of the backend: the rules every decoder shares.
namespace JsonValues {

// The largest magnitude a JSON number (a double) holds as an exact integer: 2^53.
inline constexpr double largestExactInteger = 9007199254740992.0;
// Dates are seconds from 2001-01-01 00:00:00 UTC, the reference date of the files' original
// writer. Further than this from it is far beyond any real date, and the millisecond count
// cannot overflow.
inline constexpr double largestReferenceSeconds = 1e12;

// A number that holds a whole value exactly; 12.5, "12", NaN and anything beyond 2^53 do not.
std::optional<qint64> integer(const QJsonValue& value);

// An optional string key: absent or null reads as nothing (true); another type fails the record
// (false, `out` untouched).
bool optionalString(const QJsonObject& object, QLatin1StringView key, std::optional<QString>& out);

// 2001-01-01 00:00:00 UTC.
const QDateTime& referenceDate();
double secondsSinceReferenceDate(const QDateTime& when);
// Clamped to ±largestReferenceSeconds.
QDateTime dateFromReferenceSeconds(double seconds);

} // namespace JsonValues
