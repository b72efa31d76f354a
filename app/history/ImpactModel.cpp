/*
 * Builds the impact page model for one period. It filters the history to the period, totals it,
 * formats each figure through ImpactFormat, and splits the entries into English and Amharic rows
 * by script. Every user-facing text passes through tr except the English row title, so the model
 * follows the interface language. The result is a plain value with no link back to the history
 * list.
 */
#include "app/history/ImpactModel.h"

#include "app/history/ImpactFormat.h"

#include <algorithm>

namespace {

// Shared by both breakdown rows.
QString spokenAndSaved(const ImpactTotals& totals)
{
    return ImpactModel::tr("%1 spoken · %2 saved")
        .arg(ImpactFormat::speakingTime(totals.audioSeconds), ImpactFormat::timeSaved(totals.savedSeconds));
}

} // namespace

// entries is zero when the period has no English entries. Example: 3 of 5 run locally gives "3 of
// 5 on this computer · free".
QString ImpactModel::englishLaneNote(qint64 localEntries, qint64 entries, const QLocale& locale)
{
    if (entries == 0)
        return tr("Free whenever it runs on this computer");
    if (localEntries == entries)
        return tr("All on this computer · free, no daily minutes used");
    return tr("%1 of %2 on this computer · free")
        .arg(ImpactFormat::count(localEntries, locale), ImpactFormat::count(entries, locale));
}

ImpactModel ImpactModel::make(const QList<TranscriptionEntry>& history, ImpactPeriod period, bool sharesRecordings,
    const QDateTime& now, const QLocale& locale)
{
    ImpactModel m;
    m.period = period;
    // Totals and isEmpty come from the same filtered list, so the figures and the empty texts
    // never disagree.
    const QList<TranscriptionEntry> entries = entriesIn(period, history, now);
    m.totals = ImpactTotals::of(entries, now);
    m.isEmpty = entries.isEmpty();

    m.title = tr("Your voice at work");
    m.subtitle = tr("See the words you did not have to type—and the time your voice gave back.");
    // Labels follow impactPeriods, which is picker order.
    for (std::size_t i = 0; i < impactPeriods.size(); ++i)
        m.periodLabels[i] = label(impactPeriods[i]);

    m.headlineValue = ImpactFormat::count(m.totals.words, locale);
    m.headlineTitle = tr("Words saved from typing");
    m.headlineSubtitle = tr("Every one was written with your voice.");
    m.timeSavedValue = ImpactFormat::timeSaved(m.totals.savedSeconds);
    m.timeSavedLabel = tr("estimated time saved");
    m.tiles = {{
        {ImpactFormat::count(m.totals.dictations, locale), tr("Voice sessions")},
        {ImpactFormat::speakingTime(m.totals.audioSeconds), tr("Voice time")},
        {ImpactFormat::count(ImpactFormat::wordsPerSession(m.totals.words, m.totals.dictations), locale),
            tr("Words per session")},
    }};

    QList<TranscriptionEntry> englishEntries;
    QList<TranscriptionEntry> amharicEntries;
    for (const TranscriptionEntry& entry : entries) {
        // Each entry is classed by its own word count. Example: 1 Ge'ez word of 3 gives 2 < 3, so
        // English; 2 of 4 gives 4 < 4, false, so Amharic. An entry with no words counts as
        // Amharic.
        if (ImpactTotals::countWords(entry.text).isEnglish())
            englishEntries.append(entry);
        else
            amharicEntries.append(entry);
    }
    // Each part is totalled on its own, so a row's streak and active days reflect only that part's
    // entries.
    auto row = [&](const QString& title, const QList<TranscriptionEntry>& part) {
        BreakdownRow r;
        r.title = title;
        r.totals = ImpactTotals::of(part, now);
        r.entries = part.size();
        // Only entries whose lane is localEnglish count here; entries with no lane do not.
        r.localEntries = std::count_if(part.begin(), part.end(),
            [](const TranscriptionEntry& e) { return e.lane == TranscriptionEntry::Lane::localEnglish; });
        r.words = tr("%1 words").arg(ImpactFormat::count(r.totals.words, locale));
        r.detail = spokenAndSaved(r.totals);
        return r;
    };
    m.breakdownTitle = tr("Where your words came from");
    // This title is not passed through tr, while the Amharic title is.
    m.english = row(QStringLiteral("English"), englishEntries);
    m.english.note = englishLaneNote(m.english.localEntries, m.english.entries, locale);
    m.amharic = row(tr("Amharic"), amharicEntries);
    m.amharic.note = tr("Cloud · counts toward your daily minutes");

    m.streakText = tr("%1-day voice streak").arg(ImpactFormat::count(m.totals.streak, locale));
    // The flame is used only when the streak is at least one day.
    m.streakSymbol = m.totals.streak > 0 ? StreakSymbol::flame : StreakSymbol::calendar;
    m.activeDaysText = tr("You used Meravox on %1 active days in this period.")
                           .arg(ImpactFormat::count(m.totals.activeDays, locale));

    // The note text is always set; only this flag decides whether it is shown.
    m.showsTrainingNote = sharesRecordings;
    m.trainingNote = tr("Helping Amharic grow");

    m.footerTotals = tr("These totals are calculated only from history stored on this computer.");
    m.footerEstimate
        = tr("\"Time saved\" is an estimate — it assumes 20 words a minute typing Fidel and 40 typing Latin.");

    m.emptyTitle = tr("Your first saved keystroke starts here");
    m.emptyBody = tr("Open Dictate and speak what you would otherwise type.");
    m.emptyHint = tr("Choose Dictate in the sidebar");
    return m;
}
