#include "app/history/ImpactTotals.h"

#include <QDate>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

namespace {

bool isEthiopic(QChar c)
{
    return c.unicode() >= 0x1200 && c.unicode() <= 0x137F;
}

bool isSpace(QChar c)
{
    // Most characters are ASCII or Ethiopic; only the rest needs Unicode's tables.
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == u' ' || (u >= u'\t' && u <= u'\r');
    if (u >= 0x1200 && u <= 0x137F)
        return false;
    return c.isSpace();
}

// Calendar days in the system time zone. The zone's rules are looked up once per use, rather
// than asking the C library (which checks the zone file on disk) for every entry.
class LocalDays {
public:
    QDate dateOf(const QDateTime& moment) const
    {
        if (!m_zone.isValid())
            return moment.toLocalTime().date();
        const qint64 local = moment.toMSecsSinceEpoch() + qint64(m_zone.offsetFromUtc(moment)) * 1000;
        constexpr qint64 msPerDay = 86400000;
        const qint64 day = local >= 0 ? local / msPerDay : -((-local + msPerDay - 1) / msPerDay);
        return QDate(1970, 1, 1).addDays(day);
    }

private:
    QTimeZone m_zone = QTimeZone::systemTimeZone();
};

} // namespace

ImpactTotals::WordCount ImpactTotals::countWords(QStringView text)
{
    // White space and the Ethiopic block both lie in the basic plane, so UTF-16 units suffice.
    WordCount count;
    bool inWord = false;
    bool wordIsGeez = false;
    for (QChar c : text) {
        if (isSpace(c)) {
            if (inWord && wordIsGeez)
                ++count.geezWords;
            inWord = false;
            continue;
        }
        if (!inWord) {
            inWord = true;
            wordIsGeez = false;
            ++count.words;
        }
        wordIsGeez = wordIsGeez || isEthiopic(c);
    }
    if (inWord && wordIsGeez)
        ++count.geezWords;
    return count;
}

double ImpactTotals::WordCount::savedSeconds(double durationSeconds) const
{
    const double typing
        = (static_cast<double>(geezWords) / 20.0 + static_cast<double>(words - geezWords) / 40.0) * 60.0;
    return std::max(0.0, typing - durationSeconds);
}

ImpactTotals ImpactTotals::of(const QList<TranscriptionEntry>& entries, const QDateTime& now)
{
    ImpactTotals totals;
    const LocalDays calendar;
    QSet<QDate> days;
    for (const TranscriptionEntry& entry : entries) {
        const WordCount count = countWords(entry.text);
        ++totals.dictations;
        totals.words += count.words;
        totals.audioSeconds += entry.durationSeconds;
        totals.savedSeconds += count.savedSeconds(entry.durationSeconds);
        days.insert(calendar.dateOf(entry.timestamp));
    }
    totals.activeDays = days.size();
    if (!days.isEmpty()) {
        QDate day = calendar.dateOf(now);
        if (!days.contains(day))
            day = day.addDays(-1);
        while (days.contains(day)) {
            ++totals.streak;
            day = day.addDays(-1);
        }
    }
    return totals;
}
