/*
 * Shared rules for reading JSON. Integers come only from doubles that are exactly whole, optional
 * strings reject every other type, and dates are stored as seconds from a fixed UTC reference
 * date.
 */
#include "kit/core/JsonValues.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace JsonValues {

std::optional<qint64> integer(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // 2^53 itself passes, and 12.0 gives 12.
    if (!std::isfinite(d) || d != std::trunc(d) || std::abs(d) > largestExactInteger)
        return std::nullopt;
    return qint64(d);
}

bool optionalString(const QJsonObject& object, QLatin1StringView key, std::optional<QString>& out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

const QDateTime& referenceDate()
{
    // Built once and in UTC, so results do not depend on the local time zone.
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

double secondsSinceReferenceDate(const QDateTime& when)
{
    // Works from a millisecond difference, so precision below a millisecond is lost.
    return double(referenceDate().msecsTo(when)) / 1000.0;
}

QDateTime dateFromReferenceSeconds(double seconds)
{
    // Clamping first keeps the millisecond product, at most 10^15, within qint64; the value is
    // then rounded to the nearest millisecond.
    const double clamped = std::clamp(seconds, -largestReferenceSeconds, largestReferenceSeconds);
    return referenceDate().addMSecs(qint64(std::llround(clamped * 1000.0)));
}

} // namespace JsonValues
