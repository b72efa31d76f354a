#include "history/ImpactTotals.h"

#include <QDate>
#include <QSet>

#include <algorithm>

namespace {

bool isEthiopic(QChar c)
{
    return c.unicode() >= 0x1200 && c.unicode() <= 0x137F;
}

} // namespace

ImpactTotals::WordCount ImpactTotals::countWords(QStringView text)
{
    // White space and the Ethiopic block both lie in the basic plane, so UTF-16 units suffice.
    WordCount count;
    bool inWord = false;
    bool wordIsGeez = false;
    for (QChar c : text) {
        if (c.isSpace()) {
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
    QSet<QDate> days;
    for (const TranscriptionEntry& entry : entries) {
        const WordCount count = countWords(entry.text);
        ++totals.dictations;
        totals.words += count.words;
        totals.audioSeconds += entry.durationSeconds;
        totals.savedSeconds += count.savedSeconds(entry.durationSeconds);
        days.insert(entry.timestamp.toLocalTime().date());
    }
    totals.activeDays = days.size();
    if (!days.isEmpty()) {
        QDate day = now.toLocalTime().date();
        if (!days.contains(day))
            day = day.addDays(-1);
        while (days.contains(day)) {
            ++totals.streak;
            day = day.addDays(-1);
        }
    }
    return totals;
}
