// The impact figures: periods, words and scripts, totals, streaks, formats and the page's texts.
#include "HistoryTestSupport.h"
#include "app/history/DailyWords.h"
#include "app/history/ImpactFormat.h"
#include "app/history/ImpactModel.h"
#include "app/history/ImpactPeriod.h"
#include "app/history/ImpactTotals.h"
#include "kit/store/InterfaceLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Days, streaks and periods follow the local calendar: run them in a zone with daylight saving
// and far from UTC, so UTC days or 24-hour steps give different answers.
class Impact : public testing::Test {
protected:
    // Sets the zone for the whole test body and calls tzset, because the C library reads TZ only
    // then; QDateTime's local conversions in this test follow that zone.
    void SetUp() override
    {
        // The getenv pointer may not survive the setenv below, so it is copied into a QByteArray
        // first.
        const char* tz = std::getenv("TZ");
        // An empty optional means TZ was unset, which TearDown undoes with unsetenv rather than by
        // setting an empty value.
        m_savedTz = tz ? std::optional<QByteArray>(tz) : std::nullopt;
        ::setenv("TZ", "America/Los_Angeles", 1);
        ::tzset();
    }
    // Restores the saved zone and calls tzset again, so later tests in the same process see the
    // zone they started with.
    void TearDown() override
    {
        if (m_savedTz)
            ::setenv("TZ", m_savedTz->constData(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // Builds a wall-clock time in the test's zone; the noon default keeps a bare date away from
    // midnight, where a zone slip would change the day.
    static QDateTime local(int y, int mo, int d, int h = 12, int mi = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
    }

private:
    std::optional<QByteArray> m_savedTz;
};

// Ten Ge'ez-script words separated by single spaces, used wherever a test needs ten Ge'ez words.
const QString geez10 = QStringLiteral("ሰላም ሰላም ሰላም ሰላም ሰላም ሰላም ሰላም ሰላም ሰላም ሰላም");
// Ten Latin-script words, the counterpart of geez10 for the English lane and the 40-words-a-minute
// typing rate.
const QString latin10 = QStringLiteral("one two three four five six seven eight nine ten");

} // namespace

TEST(ImpactWords, CountsRunsBetweenWhiteSpaceAndGeezWords)
{
    const struct {
        QString text;
        qint64 words;
        qint64 geez;
    } cases[] = {
        {QString(), 0, 0},
        {QStringLiteral(" \n\t "), 0, 0},
        {QStringLiteral("hello, world!"), 2, 0},
        {QStringLiteral("a\u0085b\u2028c\u2029d\u000Be\u000Cf\rg"), 7, 0},
        {QStringLiteral("no\u00A0break\u3000ideographic"), 3, 0},
        {QStringLiteral("ሰላም፡ዓለም። hello"), 2, 1}, // the word separator joins
        {QStringLiteral("(፩) mixedሀ abc"), 3, 2}, // numerals and a single letter count
        {QStringLiteral("zero\u200Bwidth"), 1, 0},
    };
    // Words are the runs between any Unicode white space: the fourth case splits on seven kinds of
    // break into 7 words, no-break and ideographic spaces split too, and a zero-width space does
    // not; a word counts as Ge'ez when it holds any Ge'ez character, numerals included.
    for (const auto& c : cases) {
        const ImpactTotals::WordCount count = ImpactTotals::countWords(c.text);
        EXPECT_EQ(count.words, c.words) << qPrintable(c.text);
        EXPECT_EQ(count.geezWords, c.geez) << qPrintable(c.text);
    }
}

TEST(ImpactWords, ScriptOfAnEntry)
{
    // One Ge'ez word against one Latin word is not English: a tie goes to Ge'ez, while two Latin
    // words against one make the entry English.
    EXPECT_FALSE(ImpactTotals::countWords(QStringLiteral("ሰላም hello")).isEnglish());
    EXPECT_TRUE(ImpactTotals::countWords(QStringLiteral("ሰላም hello world")).isEnglish());
    // Empty text has no Latin words, so it is not English.
    EXPECT_FALSE(ImpactTotals::countWords(QStringLiteral("")).isEnglish());
    EXPECT_TRUE(ImpactTotals::countWords(QStringLiteral("hello")).isEnglish());
}

TEST_F(Impact, SavedTimeIsFlooredPerEntry)
{
    const QDateTime now = local(2025, 6, 10);
    // The third argument is the entry's audio in seconds, as audioSeconds 12 + 20 = 32 shows.
    const ImpactTotals totals
        = ImpactTotals::of({entryAt(geez10, now.addSecs(-60), 12), entryAt(latin10, now.addSecs(-120), 20)}, now);
    // At 20 words a minute for Ge'ez, ten words take 30 s to type, less 12 s of audio saves 18;
    // Latin at 40 a minute takes 15 s, less 20 s gives −5, floored to 0 for that entry before
    // summing.
    EXPECT_DOUBLE_EQ(totals.savedSeconds, 18.0) << "the Latin entry saves 0, not -5";
    EXPECT_EQ(totals.dictations, 2);
    EXPECT_EQ(totals.words, 20);
    EXPECT_DOUBLE_EQ(totals.audioSeconds, 32.0);
}

TEST_F(Impact, ActiveDaysAndStreakFollowTheLocalCalendar)
{
    const QDateTime now = local(2025, 6, 10, 9);
    const QDateTime today = local(2025, 6, 10, 0, 30);
    // 23:30 local on June 9 is 06:30 UTC on June 10, so a UTC day would count it as today.
    const QDateTime yesterday = local(2025, 6, 9, 23, 30); // already June 10 in UTC
    const QDateTime dayBefore = local(2025, 6, 8, 8);
    // 22:00 local on June 8 is 05:00 UTC on June 9, so a UTC day would call it yesterday and keep
    // a streak alive; the local calendar gives streak 0.
    const QDateTime twoDaysAgo = local(2025, 6, 8, 22);
    const struct {
        const char* name;
        QList<QDateTime> times;
        qint64 streak;
        qint64 activeDays;
    } cases[] = {
        {"nothing", {}, 0, 0},
        {"yesterday and the day before", {yesterday, dayBefore}, 2, 2},
        {"today as well", {today, yesterday, yesterday.addSecs(-3600), dayBefore}, 3, 3},
        {"last entry two days ago", {twoDaysAgo, local(2025, 6, 7)}, 0, 2},
        {"a gap breaks it", {today, dayBefore, local(2025, 6, 7)}, 1, 3},
    };
    // The streak counts consecutive local days ending today or yesterday; repeated entries on one
    // day count once, as the "today as well" case shows with four entries making 3 days.
    for (const auto& c : cases) {
        QList<TranscriptionEntry> entries;
        for (const QDateTime& t : c.times)
            entries.append(entryAt(QStringLiteral("words here"), t.toUTC()));
        const ImpactTotals totals = ImpactTotals::of(entries, now);
        EXPECT_EQ(totals.streak, c.streak) << c.name;
        EXPECT_EQ(totals.activeDays, c.activeDays) << c.name;
    }
}

TEST_F(Impact, PeriodsGoBackCalendarDaysAcrossDaylightSaving)
{
    // Clocks went forward on 9 March 2025: 7 days before 12:00 on the 12th is 12:00 on the 5th,
    // 7 × 24 hours before is 11:00.
    const QDateTime now = local(2025, 3, 12, 12);
    const TranscriptionEntry atStart = entryAt(QStringLiteral("start"), local(2025, 3, 5, 12).toUTC());
    const TranscriptionEntry hourEarlier = entryAt(QStringLiteral("early"), local(2025, 3, 5, 11, 30).toUTC());
    const TranscriptionEntry monthOld = entryAt(QStringLiteral("month"), local(2025, 2, 10, 12).toUTC());
    const TranscriptionEntry older = entryAt(QStringLiteral("older"), local(2025, 2, 10, 11, 59).toUTC());
    const QList<TranscriptionEntry> all = {atStart, hourEarlier, monthOld, older};

    // Returns the texts of the entries that entriesIn keeps for a period, in their original order.
    auto textsIn = [&](ImpactPeriod p) {
        QStringList t;
        for (const TranscriptionEntry& e : entriesIn(p, all, now))
            t.append(e.text);
        return t;
    };
    // The week starts at exactly 12:00 on March 5, a calendar-day step, so 11:30 falls outside.
    EXPECT_EQ(textsIn(ImpactPeriod::week), QStringList {QStringLiteral("start")});
    // Thirty days before March 12 is February 10 at 12:00; the start is inclusive, so the 12:00
    // entry is in and the one at 11:59 is out.
    EXPECT_EQ(textsIn(ImpactPeriod::month),
        (QStringList {QStringLiteral("start"), QStringLiteral("early"), QStringLiteral("month")}));
    EXPECT_EQ(textsIn(ImpactPeriod::all).size(), 4);

    // Every period survives a round trip through its raw string value.
    for (ImpactPeriod p : impactPeriods)
        EXPECT_EQ(impactPeriodFromRawValue(rawValue(p)), p);
    // An unknown raw value gives no period back.
    EXPECT_FALSE(impactPeriodFromRawValue(QStringLiteral("year")));
    EXPECT_EQ(defaultImpactPeriod, ImpactPeriod::month);
}

// speakingTime rounds to the nearest minute with a half rounding up, so 59.5 minutes becomes 60
// and prints as "1h 0m"; hours are never folded into days (25h 1m); timeSaved truncates instead,
// so 3590 s prints as "59m".
TEST(ImpactFormat, TimesCountsAndAverages)
{
    const struct {
        QString got;
        QString want;
    } cases[] = {
        {ImpactFormat::speakingTime(59.5 * 60), QStringLiteral("1h 0m")},
        {ImpactFormat::speakingTime(45 * 60 + 29), QStringLiteral("45m")},
        {ImpactFormat::speakingTime(30), QStringLiteral("1m")}, // half a minute rounds up
        {ImpactFormat::speakingTime(29.9), QStringLiteral("0m")},
        {ImpactFormat::speakingTime(65 * 60), QStringLiteral("1h 5m")},
        {ImpactFormat::speakingTime(25 * 3600 + 60), QStringLiteral("25h 1m")},
        {ImpactFormat::timeSaved(59 * 60 + 50), QStringLiteral("59m")},
        {ImpactFormat::timeSaved(3600), QStringLiteral("1h 0m")},
        {ImpactFormat::timeSaved(0), QStringLiteral("0m")},
        {ImpactFormat::count(1234567, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("1,234,567")},
        {ImpactFormat::count(1234567, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("1.234.567")},
        {ImpactFormat::count(999, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("999")},
    };
    // count groups digits with the given locale's separator: a comma in US English, a dot in
    // German, none below a thousand.
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);

    // Rounds the average to the nearest whole word: 31 / 3 = 10.33 gives 10, 3 / 2 = 1.5 gives 2,
    // and zero sessions give 0 rather than dividing by zero.
    EXPECT_EQ(ImpactFormat::wordsPerSession(10 + 10 + 11, 3), 10);
    EXPECT_EQ(ImpactFormat::wordsPerSession(1 + 2, 2), 2);
    EXPECT_EQ(ImpactFormat::wordsPerSession(0, 0), 0);
}

TEST(ImpactTexts, EnglishLaneNote)
{
    // InterfaceLanguage is a process-wide singleton, so each test sets the language it expects
    // before reading texts.
    InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The arguments are entries run on this computer and all English entries: 0 of 0 gives the
    // general note, all of them the "All" note, and anything between gives "N of M" with
    // locale-grouped numbers (1,200).
    EXPECT_EQ(ImpactModel::englishLaneNote(0, 0, us), QStringLiteral("Free whenever it runs on this computer"));
    EXPECT_EQ(
        ImpactModel::englishLaneNote(4, 4, us), QStringLiteral("All on this computer · free, no daily minutes used"));
    EXPECT_EQ(ImpactModel::englishLaneNote(3, 4, us), QStringLiteral("3 of 4 on this computer · free"));
    EXPECT_EQ(ImpactModel::englishLaneNote(0, 1200, us), QStringLiteral("0 of 1,200 on this computer · free"));

    // Amharic writes the partial case as "3/4" rather than "3 of 4".
    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    EXPECT_EQ(ImpactModel::englishLaneNote(0, 0, us), QStringLiteral("በዚህ ኮምፒውተር ላይ ሲሠራ ነጻ ነው"));
    EXPECT_EQ(ImpactModel::englishLaneNote(4, 4, us), QStringLiteral("ሁሉም በዚህ ኮምፒውተር ላይ · ነጻ"));
    EXPECT_EQ(ImpactModel::englishLaneNote(3, 4, us), QStringLiteral("3/4 በዚህ ኮምፒውተር ላይ · ነጻ"));
}

TEST_F(Impact, ThePageInEnglish)
{
    InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime now = local(2025, 6, 10, 15);
    QList<TranscriptionEntry> history = {
        entryAt(latin10, local(2025, 6, 10, 9).toUTC(), 5, TranscriptionEntry::Lane::localEnglish),
        entryAt(latin10, local(2025, 6, 9, 9).toUTC(), 5, TranscriptionEntry::Lane::cloud),
        entryAt(geez10, local(2025, 6, 8, 9).toUTC(), 12, TranscriptionEntry::Lane::cloud),
        entryAt(geez10 + QStringLiteral(" ok"), local(2025, 6, 8, 10).toUTC(), 1, TranscriptionEntry::Lane::cloud),
        entryAt(geez10, local(2025, 4, 1).toUTC(), 600, TranscriptionEntry::Lane::cloud), // outside 30 days
    };
    // The period is the last 30 days before 15:00 on June 10, so the April entry is left out; the
    // third argument only sets showsTrainingNote.
    const ImpactModel m = ImpactModel::make(history, ImpactPeriod::month, false, now, us);
    EXPECT_FALSE(m.isEmpty);
    EXPECT_EQ(m.title, QStringLiteral("Your voice at work"));
    EXPECT_EQ(m.subtitle, QStringLiteral("See the words you did not have to type—and the time your voice gave back."));
    EXPECT_EQ(m.periodLabels,
        (std::array<QString, 3> {QStringLiteral("7 days"), QStringLiteral("30 days"), QStringLiteral("All time")}));
    // 10 + 10 + 10 + 11 words; the Ge'ez entry with " ok" counts all 11 of its words.
    EXPECT_EQ(m.headlineValue, QStringLiteral("41"));
    EXPECT_EQ(m.headlineTitle, QStringLiteral("Words saved from typing"));
    EXPECT_EQ(m.headlineSubtitle, QStringLiteral("Every one was written with your voice."));
    // Saved: 10 + 10 + 18 + (30 + 1.5 − 1) = 68.5 s.
    EXPECT_EQ(m.timeSavedValue, QStringLiteral("1m"));
    EXPECT_EQ(m.timeSavedLabel, QStringLiteral("estimated time saved"));
    // Voice time is 5 + 5 + 12 + 1 = 23 s, which rounds to 0m; words per session is 41 / 4 =
    // 10.25, rounded to 10.
    EXPECT_EQ(m.tiles[0].value, QStringLiteral("4"));
    EXPECT_EQ(m.tiles[0].label, QStringLiteral("Voice sessions"));
    EXPECT_EQ(m.tiles[1].value, QStringLiteral("0m")); // 23 s
    EXPECT_EQ(m.tiles[1].label, QStringLiteral("Voice time"));
    EXPECT_EQ(m.tiles[2].value, QStringLiteral("10")); // 41 / 4
    EXPECT_EQ(m.tiles[2].label, QStringLiteral("Words per session"));

    EXPECT_EQ(m.breakdownTitle, QStringLiteral("Where your words came from"));
    EXPECT_EQ(m.english.title, QStringLiteral("English"));
    // The two Latin entries make 20 English words; the entry with ten Ge'ez words and one Latin
    // word is not English, so all 11 of its words go to Amharic with the other entry's 10, making
    // 21.
    EXPECT_EQ(m.english.words, QStringLiteral("20 words"));
    EXPECT_EQ(m.english.detail, QStringLiteral("0m spoken · 0m saved"));
    // Only the June 10 entry ran on the localEnglish lane, so 1 of the 2 English entries is local.
    EXPECT_EQ(m.english.note, QStringLiteral("1 of 2 on this computer · free"));
    EXPECT_EQ(m.amharic.title, QStringLiteral("Amharic"));
    EXPECT_EQ(m.amharic.words, QStringLiteral("21 words"));
    EXPECT_EQ(m.amharic.totals.dictations, 2);
    EXPECT_EQ(m.amharic.note, QStringLiteral("Cloud · counts toward your daily minutes"));

    // Entries on June 8, 9 and 10 make a 3-day streak ending today, shown with the flame symbol.
    EXPECT_EQ(m.streakText, QStringLiteral("3-day voice streak"));
    EXPECT_EQ(m.streakSymbol, ImpactModel::StreakSymbol::flame);
    EXPECT_EQ(m.activeDaysText, QStringLiteral("You used Meravox on 3 active days in this period."));
    EXPECT_FALSE(m.showsTrainingNote);
    EXPECT_EQ(m.trainingNote, QStringLiteral("Helping Amharic grow"));
    EXPECT_EQ(m.footerTotals, QStringLiteral("These totals are calculated only from history stored on this computer."));
    EXPECT_EQ(m.footerEstimate,
        QStringLiteral("\"Time saved\" is an estimate — it assumes 20 words a minute typing "
                       "Fidel and 40 typing Latin."));

    // Thirty days later no entry falls in the last week and the streak is 0, so the page is empty
    // and shows the calendar symbol; the training note follows the true passed here.
    const ImpactModel week = ImpactModel::make(history, ImpactPeriod::week, true, now.addDays(30), us);
    EXPECT_TRUE(week.isEmpty);
    EXPECT_TRUE(week.showsTrainingNote);
    EXPECT_EQ(week.streakSymbol, ImpactModel::StreakSymbol::calendar);
    EXPECT_EQ(week.emptyTitle, QStringLiteral("Your first saved keystroke starts here"));
    EXPECT_EQ(week.emptyBody, QStringLiteral("Open Dictate and speak what you would otherwise type."));
    EXPECT_EQ(week.emptyHint, QStringLiteral("Choose Dictate in the sidebar"));

    const ImpactModel all = ImpactModel::make(history, ImpactPeriod::all, false, now, us);
    // All time adds the April entry: 41 + 10 = 51 words and 23 + 600 = 623 s of voice, which
    // rounds to 10m.
    EXPECT_EQ(all.headlineValue, QStringLiteral("51"));
    EXPECT_EQ(all.tiles[1].value, QStringLiteral("10m")); // 623 s
}

TEST_F(Impact, ThePageInAmharic)
{
    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime now = local(2025, 6, 10, 15);
    const QList<TranscriptionEntry> history = {entryAt(geez10, local(2025, 6, 9, 9).toUTC(), 12)};
    // One Ge'ez entry from yesterday in the week period; the empty-page texts are filled even
    // though the page has an entry.
    const ImpactModel m = ImpactModel::make(history, ImpactPeriod::week, true, now, us);
    const struct {
        QString got;
        QString want;
    } cases[] = {
        {m.title, QStringLiteral("የድምፅዎ ተፅዕኖ")},
        {m.subtitle, QStringLiteral("ያልተየቡትን ቃላት እና ያተረፉትን ጊዜ ይመልከቱ።")},
        {m.periodLabels[0], QStringLiteral("7 ቀናት")},
        {m.periodLabels[1], QStringLiteral("30 ቀናት")},
        {m.periodLabels[2], QStringLiteral("ሁሉም")},
        {m.headlineTitle, QStringLiteral("ከመተየብ የዳኑ ቃላት")},
        {m.headlineSubtitle, QStringLiteral("እያንዳንዱ ቃል በድምፅዎ የተጻፈ ነው።")},
        {m.timeSavedLabel, QStringLiteral("የተገመተ ጊዜ ቁጠባ")},
        {m.tiles[0].label, QStringLiteral("የድምፅ ጽሑፎች")},
        {m.tiles[1].label, QStringLiteral("የንግግር ጊዜ")},
        {m.tiles[2].label, QStringLiteral("ቃላት በክፍለ ጊዜ")},
        {m.breakdownTitle, QStringLiteral("ቃላትዎ ከየት እንደመጡ")},
        {m.english.title, QStringLiteral("English")},
        {m.english.words, QStringLiteral("0 ቃላት")},
        {m.amharic.title, QStringLiteral("አማርኛ")},
        {m.amharic.words, QStringLiteral("10 ቃላት")},
        {m.amharic.detail, QStringLiteral("0m ንግግር · 0m ተቆጥቧል")},
        {m.amharic.note, QStringLiteral("በደመና · ከዕለታዊ ደቂቃዎችዎ ይቀነሳል")},
        {m.streakText, QStringLiteral("1 ቀን ተከታታይ")},
        {m.activeDaysText, QStringLiteral("በዚህ ጊዜ 1 ቀናት Meravoxን ተጠቅመዋል።")},
        {m.trainingNote, QStringLiteral("አማርኛን በማጎልበት ላይ")},
        {m.footerTotals, QStringLiteral("እነዚህ ቁጥሮች ከመሣሪያዎ ላይ ካለው ታሪክ ብቻ ይሰላሉ።")},
        {m.footerEstimate, QStringLiteral("«የተቆጠበ ጊዜ» ግምት ነው — በደቂቃ 20 ቃላት ለፊደል፣ 40 ለላቲን ተወስዷል።")},
        {m.emptyTitle, QStringLiteral("የመጀመሪያው ቃልዎ እዚህ ይጀምራል")},
        {m.emptyBody, QStringLiteral("Dictateን ይክፈቱ እና የሚጽፉትን ይናገሩ።")},
        {m.emptyHint, QStringLiteral("ከጎን ምናሌው መጻፍን ይምረጡ")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
    EXPECT_TRUE(m.showsTrainingNote);
}

// The chart's bars: one per local day from the period's first day to today, adding up to the
// period's words; a long all-time history folds days so the chart stays readable.
TEST_F(Impact, DailyWordsFollowThePeriodAndTheLocalCalendar)
{
    // Today is March 20 at 09:30, so the week starts at 09:30 on March 13, and the month starts 30
    // days earlier on February 18.
    const QDateTime now = local(2026, 3, 20, 9, 30);
    const QList<TranscriptionEntry> history = {
        entryAt(latin10, local(2026, 3, 20, 0, 10)), // today, just after midnight
        entryAt(geez10, local(2026, 3, 19, 23, 50)), // yesterday, late
        entryAt(QStringLiteral("a b c"), local(2026, 3, 13, 10, 0)), // 7 days ago but after 9:30: in the week
        entryAt(QStringLiteral("x y"), local(2026, 3, 13, 9, 0)), // 7 days ago before 9:30: not in the week
        entryAt(QStringLiteral("one"), local(2025, 9, 1, 12, 0)),
    };
    struct Row {
        ImpactPeriod period;
        qsizetype bars;
        int daysPerBar;
        QDate firstDay;
        qint64 total;
    };
    const Row rows[] = {
        {ImpactPeriod::week, 8, 1, QDate(2026, 3, 13), 23},
        {ImpactPeriod::month, 31, 1, QDate(2026, 2, 18), 25},
        // 2025-09-01 to 2026-03-20 is 201 days: four days a bar, 51 bars ending today.
        {ImpactPeriod::all, 51, 4, QDate(2026, 3, 20).addDays(-203), 26},
    };
    for (const Row& row : rows) {
        const DailyWords chart = DailyWords::of(history, row.period, now);
        const std::string name = rawValue(row.period).toStdString();
        EXPECT_EQ(chart.words.size(), row.bars) << name;
        EXPECT_EQ(chart.daysPerBar, row.daysPerBar) << name;
        EXPECT_EQ(chart.firstDay, row.firstDay) << name;
        // Whatever the grouping, the last bar always ends on today.
        EXPECT_EQ(chart.lastDay(chart.words.size() - 1), QDate(2026, 3, 20)) << name;
        EXPECT_EQ(chart.total(), row.total) << name;
        // Each chart sums to the same words as ImpactTotals over entriesIn, so bars count only
        // entries inside the period: March 13 gets "a b c" (3) but not "x y", which came before
        // 09:30 that day.
        EXPECT_EQ(chart.total(), ImpactTotals::of(entriesIn(row.period, history, now), now).words) << name;
    }
    const DailyWords week = DailyWords::of(history, ImpactPeriod::week, now);
    // Bars run March 13 to 20: 3 on the 13th, the late-evening Ge'ez entry on the 19th, and the
    // just-after-midnight Latin entry on today's bar.
    EXPECT_EQ(week.words, (QList<qint64> {3, 0, 0, 0, 0, 0, 10, 10}));
    EXPECT_EQ(week.maximum(), 10);
}

TEST_F(Impact, DailyWordsEdges)
{
    const QDateTime now = local(2026, 3, 20, 9, 30);
    // No entries at all: an all-time chart has no days to show.
    EXPECT_TRUE(DailyWords::of({}, ImpactPeriod::all, now).words.isEmpty());
    // A week without entries still has its days, all empty.
    const DailyWords emptyWeek = DailyWords::of({}, ImpactPeriod::week, now);
    // The eight days from March 13 to March 20, all zero, so maximum is 0.
    EXPECT_EQ(emptyWeek.words.size(), 8);
    EXPECT_EQ(emptyWeek.maximum(), 0);
    // An entry stamped after today (the clock was set back) counts on today's bar, not nowhere.
    const QList<TranscriptionEntry> future = {entryAt(latin10, local(2026, 3, 22, 8, 0))};
    const DailyWords chart = DailyWords::of(future, ImpactPeriod::week, now);
    // The March 22 entry is clamped onto today's bar, keeping the total at its 10 words.
    EXPECT_EQ(chart.words.last(), 10);
    EXPECT_EQ(chart.total(), 10);
}
