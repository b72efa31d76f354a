#pragma once

#include "app/history/TranscriptionEntry.h"

#include <QDateTime>
#include <QList>
#include <QStringView>

// The figures of the impact page for a list of entries.
struct ImpactTotals {
    qint64 dictations = 0;
    qint64 words = 0;
    double audioSeconds = 0;
    double savedSeconds = 0;
    qint64 activeDays = 0;
    qint64 streak = 0;

    struct WordCount {
        qint64 words = 0;
        qint64 geezWords = 0; // words with at least one character of the Ethiopic block

        // Mostly Latin words; half Ge'ez, or no words at all, counts as Amharic.
        bool isEnglish() const { return 2 * geezWords < words; }
        // Typing at 20 words a minute in Ge'ez script and 40 in Latin, minus the time spoken;
        // never negative.
        double savedSeconds(double durationSeconds) const;
    };

    // Words are the runs between white space (line breaks and Unicode separators included);
    // punctuation, the Ethiopic word separator among it, stays part of its word.
    static WordCount countWords(QStringView text);

    // Days and the streak use the local calendar; the streak runs back from today, or from
    // yesterday before the first dictation of today.
    static ImpactTotals of(const QList<TranscriptionEntry>& entries, const QDateTime& now);
};
