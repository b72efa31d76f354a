/*
 * Turns raw impact totals into page text: grouped counts, and minutes shown as "Nm" or "Hh Mm".
 */
#include "app/history/ImpactFormat.h"

#include <cmath>

namespace ImpactFormat {

QString count(qint64 value, const QLocale& locale)
{
    QLocale grouped = locale;
    // Clearing OmitGroupSeparator forces grouping even for a locale set to omit it; 1234567
    // becomes "1,234,567" in an English locale.
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(value);
}

QString minutes(qint64 minutes)
{
    if (minutes < 60)
        return QStringLiteral("%1m").arg(minutes);
    // Example: 125 minutes gives "2h 5m", and 60 gives "1h 0m".
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}

QString speakingTime(double audioSeconds)
{
    return minutes(static_cast<qint64>(std::round(audioSeconds / 60.0)));
}

QString timeSaved(double savedSeconds)
{
    // Example: 119 seconds truncates to 1, giving "1m".
    return minutes(static_cast<qint64>(std::trunc(savedSeconds / 60.0)));
}

qint64 wordsPerSession(qint64 words, qint64 dictations)
{
    if (dictations <= 0)
        return 0;
    return static_cast<qint64>(std::round(static_cast<double>(words) / static_cast<double>(dictations)));
}

} // namespace ImpactFormat
