/*
 * Maps impact periods to their stored raw strings, their display labels and their start dates, and
 * filters a list of entries to a period.
 */
#include "app/history/ImpactPeriod.h"

#include <QCoreApplication>

QString rawValue(ImpactPeriod period)
{
    switch (period) {
    case ImpactPeriod::week:
        return QStringLiteral("week");
    case ImpactPeriod::month:
        return QStringLiteral("month");
    case ImpactPeriod::all:
        return QStringLiteral("all");
    }
    // Reached only for a value outside the enum; the same holds for the fallbacks below.
    return {};
}

std::optional<ImpactPeriod> impactPeriodFromRawValue(const QString& raw)
{
    // A linear search over the three periods; a string matching none gives nullopt.
    for (ImpactPeriod period : impactPeriods) {
        if (rawValue(period) == raw)
            return period;
    }
    return std::nullopt;
}

QString label(ImpactPeriod period)
{
    switch (period) {
    case ImpactPeriod::week:
        return QCoreApplication::translate("ImpactPeriod", "7 days");
    case ImpactPeriod::month:
        return QCoreApplication::translate("ImpactPeriod", "30 days");
    case ImpactPeriod::all:
        return QCoreApplication::translate("ImpactPeriod", "All time");
    }
    return {};
}

std::optional<QDateTime> startDate(ImpactPeriod period, const QDateTime& now)
{
    switch (period) {
    case ImpactPeriod::week:
        // Moving by calendar days on local time keeps the clock time across a daylight-saving
        // change.
        return now.toLocalTime().addDays(-7);
    case ImpactPeriod::month:
        return now.toLocalTime().addDays(-30);
    case ImpactPeriod::all:
        return std::nullopt;
    }
    return std::nullopt;
}

QList<TranscriptionEntry> entriesIn(ImpactPeriod period, const QList<TranscriptionEntry>& entries, const QDateTime& now)
{
    const std::optional<QDateTime> start = startDate(period, now);
    // For all time the list is returned whole, in its order.
    if (!start)
        return entries;
    // Compared as UTC: a local-time bound would be converted through the C library (which looks
    // at the zone file on disk) once per entry.
    const QDateTime bound = start->toUTC();
    QList<TranscriptionEntry> inPeriod;
    for (const TranscriptionEntry& entry : entries) {
        // The comparison is inclusive: an entry exactly at the bound counts.
        if (entry.timestamp >= bound)
            inPeriod.append(entry);
    }
    return inPeriod;
}
