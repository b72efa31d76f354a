#pragma once

#include "app/history/ImpactPeriod.h"
#include "app/history/ImpactTotals.h"
#include "app/history/TranscriptionEntry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <array>

// Every figure and text of the impact page for one period, in the interface language, ready to
// draw. Built afresh on each redraw from the history list.
struct ImpactModel {
    Q_DECLARE_TR_FUNCTIONS(ImpactModel)

public:
    enum class StreakSymbol { flame, calendar };

    struct Tile {
        QString value;
        QString label;
    };

    // One script's share of the period.
    struct BreakdownRow {
        QString title;
        QString words; // "1,234 words"
        QString detail; // "<speaking time> spoken · <time saved> saved"
        QString note;
        ImpactTotals totals;
        qint64 entries = 0;
        qint64 localEntries = 0; // of those, run by the on-device English recogniser
    };

    ImpactPeriod period = defaultImpactPeriod;
    ImpactTotals totals;
    // No entries in the period: the page shows the empty* texts instead of the figures.
    bool isEmpty = true;

    QString title;
    QString subtitle;
    std::array<QString, 3> periodLabels; // in picker order

    QString headlineValue;
    QString headlineTitle;
    QString headlineSubtitle;
    QString timeSavedValue;
    QString timeSavedLabel;
    std::array<Tile, 3> tiles; // sessions, speaking time, words per session

    QString breakdownTitle;
    BreakdownRow english;
    BreakdownRow amharic;

    QString streakText;
    StreakSymbol streakSymbol = StreakSymbol::calendar;
    QString activeDaysText;

    // Shown only while the user shares recordings for training.
    bool showsTrainingNote = false;
    QString trainingNote;

    QString footerTotals;
    QString footerEstimate;

    QString emptyTitle;
    QString emptyBody;
    QString emptyHint;

    // sharesRecordings: whether the user currently shares recordings for training.
    static ImpactModel make(const QList<TranscriptionEntry>& history, ImpactPeriod period, bool sharesRecordings,
        const QDateTime& now = QDateTime::currentDateTime(), const QLocale& locale = QLocale());

    // The English row's note, given how many English entries there are and how many ran here.
    static QString englishLaneNote(qint64 localEntries, qint64 entries, const QLocale& locale = QLocale());
};
