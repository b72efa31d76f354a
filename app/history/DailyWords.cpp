#include "app/history/DailyWords.h"

#include "app/history/ImpactTotals.h"

#include <QTimeZone>

#include <algorithm>

namespace {

// The local calendar day of a moment; the zone's offset is looked up per moment, but the zone
// itself once, which keeps a thousand entries well inside a frame.
QDate localDate(const QDateTime& moment, const QTimeZone& zone)
{
    if (!zone.isValid())
        return moment.toLocalTime().date();
    return moment.toOffsetFromUtc(zone.offsetFromUtc(moment)).date();
}

} // namespace

qint64 DailyWords::maximum() const
{
    return words.isEmpty() ? 0 : *std::max_element(words.begin(), words.end());
}

qint64 DailyWords::total() const
{
    qint64 sum = 0;
    for (qint64 w : words)
        sum += w;
    return sum;
}

DailyWords DailyWords::of(const QList<TranscriptionEntry>& history, ImpactPeriod period, const QDateTime& now)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QList<TranscriptionEntry> entries = entriesIn(period, history, now);
    const QDate today = localDate(now, zone);
    QDate first;
    if (const std::optional<QDateTime> start = startDate(period, now)) {
        first = localDate(*start, zone);
    } else {
        for (const TranscriptionEntry& entry : entries) {
            const QDate day = localDate(entry.timestamp, zone);
            if (!first.isValid() || day < first)
                first = day;
        }
    }
    DailyWords chart;
    if (!first.isValid())
        return chart;
    first = std::min(first, today);
    const qint64 days = first.daysTo(today) + 1;
    chart.daysPerBar = int((days + maxBars - 1) / maxBars);
    const qint64 bars = (days + chart.daysPerBar - 1) / chart.daysPerBar;
    // Whole bars that end today: the first one may reach back before the period's first day.
    chart.firstDay = today.addDays(-(bars * chart.daysPerBar - 1));
    chart.words = QList<qint64>(bars, 0);
    for (const TranscriptionEntry& entry : entries) {
        const qint64 offset = chart.firstDay.daysTo(localDate(entry.timestamp, zone));
        // An entry stamped after today (a clock set back since) counts on the last bar.
        const qint64 bar = std::clamp<qint64>(offset / chart.daysPerBar, 0, bars - 1);
        chart.words[bar] += ImpactTotals::countWords(entry.text).words;
    }
    return chart;
}
