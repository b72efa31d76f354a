#pragma once

#include <QLocale>
#include <QString>

// How the impact page writes its figures.
namespace ImpactFormat {

// With the locale's digit grouping.
QString count(qint64 value, const QLocale& locale = QLocale());
// "45m", or "1h 5m" from an hour on.
QString minutes(qint64 minutes);
// Rounded to the nearest minute, halves away from zero.
QString speakingTime(double audioSeconds);
// Whole minutes, truncated: an estimate should not round itself up.
QString timeSaved(double savedSeconds);
// Rounded to the nearest integer, halves away from zero; 0 without dictations.
qint64 wordsPerSession(qint64 words, qint64 dictations);

} // namespace ImpactFormat
