#pragma once

#include "app/history/ImpactPeriod.h"
#include "app/history/TranscriptionEntry.h"

#include <QDate>
#include <QDateTime>
#include <QList>

// Words dictated per calendar day over an impact period, oldest first, for the page's bar chart.
// The bars add up to the period's word count. A long period folds several days into each bar so
// that the chart keeps at most maxBars bars.
struct DailyWords {
    static constexpr int maxBars = 62;

    QDate firstDay; // the first bar's first day
    int daysPerBar = 1;
    QList<qint64> words; // one per bar; the last bar ends today

    qint64 maximum() const;
    qint64 total() const;
    // The last day the bar covers.
    QDate lastDay(qsizetype bar) const { return firstDay.addDays((bar + 1) * daysPerBar - 1); }

    // From the period's first day (for all time, the oldest entry's) to today in the local
    // calendar; no bars without entries in an all-time period.
    static DailyWords of(const QList<TranscriptionEntry>& history, ImpactPeriod period, const QDateTime& now);
};
