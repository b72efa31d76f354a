// The Impact tab over a fixture history: the figures per period in both languages, the empty
// state and its hint, the chart following the period and the history, the training note.
#include "app/ui/impact/ImpactView.h"
#include "app/history/DailyWords.h"
#include "app/history/TranscriptionHistory.h"
#include "app/ui/impact/PeriodPicker.h"
#include "app/ui/impact/WordsChart.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SharedStore.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Local days decide streaks and bars: a zone far from UTC catches UTC days.
class ImpactViewTest : public testing::Test {
protected:
    // Each test runs with TZ set to Pacific/Auckland and tzset called, so every Qt::LocalTime
    // value below and the page's day boundaries use that zone; the interface starts in English and
    // the fixture history file sits in the temporary directory.
    void SetUp() override
    {
        // getenv gives null when TZ is unset; savedTz then stays empty, so TearDown unsets TZ
        // instead of setting it to an empty value.
        const char* tz = std::getenv("TZ");
        savedTz = tz ? std::optional<QByteArray>(tz) : std::nullopt;
        ::setenv("TZ", "Pacific/Auckland", 1);
        ::tzset();
        InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
        path = dir.filePath(QStringLiteral("history.json"));
    }
    // The view was built over *history, so it is released before the history; language and TZ are
    // put back because both are process-wide and outlive the test.
    void TearDown() override
    {
        view.reset();
        history.reset();
        InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
        if (savedTz)
            ::setenv("TZ", savedTz->constData(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    // Wall-clock time in the test zone, noon unless given: local(2026, 3, 20) is noon on 20 March
    // in Auckland.
    static QDateTime local(int y, int mo, int d, int h = 12, int mi = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
    }

    // Writes the entries as encoded by TranscriptionEntry::encodeList, then opens a
    // TranscriptionHistory on that path, so the page reads the fixture from disk; a failed write
    // ends the whole run through qFatal.
    ImpactView& makeView(const QList<TranscriptionEntry>& entries)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(*TranscriptionEntry::encodeList(entries)) < 0)
            qFatal("cannot write the fixture history");
        file.close();
        history = std::make_unique<TranscriptionHistory>(path);
        view = std::make_unique<ImpactView>(*history);
        // The clock reads now at each call, so a test may change now before or after makeView and
        // the page sees it on its next reading.
        view->setClock([this] { return now; });
        view->resize(710, 620);
        return *view;
    }

    // Every text the page shows now.
    QStringList shownTexts() const
    {
        // Labels count only when visible relative to the page, which works before the page is
        // shown, and only when non-empty; visible buttons count even with empty text.
        QStringList texts;
        for (QLabel* label : view->findChildren<QLabel*>()) {
            if (label->isVisibleTo(view.get()) && !label->text().isEmpty())
                texts << label->text();
        }
        for (QPushButton* button : view->findChildren<QPushButton*>()) {
            if (button->isVisibleTo(view.get()))
                texts << button->text();
        }
        return texts;
    }

    static TranscriptionEntry entry(const QString& text, const QDateTime& at, double seconds,
        TranscriptionEntry::Lane lane = TranscriptionEntry::Lane::cloud)
    {
        return TranscriptionEntry::make(text, seconds, lane, std::nullopt, at);
    }

    // Fixed noon on 20 March: 20 and 19 March fall in the week, 10 March only in the month, 8
    // February only in all.
    QDateTime now = local(2026, 3, 20, 12, 0);
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TranscriptionHistory> history;
    std::unique_ptr<ImpactView> view;
    std::optional<QByteArray> savedTz;
};

// The word counts follow from the spaces: 4, 4 and 10.
const QString geez4 = QStringLiteral("ሰላም ዓለም እንዴት ነህ");
const QString latin4 = QStringLiteral("hello there my friend");
const QString latin10 = QStringLiteral("one two three four five six seven eight nine ten");

} // namespace

TEST_F(ImpactViewTest, FiguresOfEachPeriodInBothLanguages)
{
    // Five copies of geez4, each with a trailing space, give the 20-word text.
    QString geez20;
    for (int i = 0; i < 5; ++i)
        geez20 += geez4 + QLatin1Char(' ');
    // Saved: 4 Ge'ez words type in 12 s (6 saved), 4 Latin in 6 s (4), 10 Latin in 15 s (10),
    // 20 Ge'ez in 60 s (30 + the 70 s spoken leave 0)... see each row.
    ImpactView& page = makeView({
        entry(geez4, local(2026, 3, 20, 11, 0), 6),
        entry(latin4, local(2026, 3, 19, 10, 0), 2, TranscriptionEntry::Lane::localEnglish),
        entry(latin10, local(2026, 3, 10, 9, 0), 5),
        entry(geez20, local(2026, 2, 8, 9, 0), 3570),
    });
    // The page opens on the month period before any choice.
    EXPECT_EQ(page.period(), ImpactPeriod::month);
    struct Row {
        QString language;
        ImpactPeriod period;
        QStringList texts;
    };
    // Each row lists texts that must be among those shown, not the whole page. Headlines: week 4 +
    // 4 = 8 over 2 days, month adds 10 for 18 over 3 days, all adds 20 for 38 over 4 days; 19 and
    // 20 March make the 2-day streak, and all's spoken time is 6 + 2 + 5 + 3570 seconds.
    const Row rows[] = {
        {"en", ImpactPeriod::week,
            {"8", "2", "0m", "4", "2-day voice streak", "You used Meravox on 2 active days in this period.",
                "All on this computer · free, no daily minutes used", "4 words", "Words saved from typing",
                "These totals are calculated only from history stored on this computer."}},
        {"en", ImpactPeriod::month,
            {"18", "3", "6", "2-day voice streak", "You used Meravox on 3 active days in this period.",
                "1 of 2 on this computer · free", "14 words", "0m spoken · 0m saved"}},
        // 3 583 s of speech round to 60 minutes: 1h 0m.
        {"en", ImpactPeriod::all,
            {"38", "4", "10", "1h 0m", "You used Meravox on 4 active days in this period.", "24 words",
                "1h 0m spoken · 0m saved"}},
        {"am", ImpactPeriod::week,
            {"8", "2 ቀን ተከታታይ", "በዚህ ጊዜ 2 ቀናት Meravoxን ተጠቅመዋል።", "ሁሉም በዚህ ኮምፒውተር ላይ · ነጻ", "4 ቃላት", "ከመተየብ የዳኑ ቃላት",
                "እነዚህ ቁጥሮች ከመሣሪያዎ ላይ ካለው ታሪክ ብቻ ይሰላሉ።"}},
        {"am", ImpactPeriod::month, {"18", "በዚህ ጊዜ 3 ቀናት Meravoxን ተጠቅመዋል።", "1/2 በዚህ ኮምፒውተር ላይ · ነጻ"}},
        {"am", ImpactPeriod::all, {"38", "1h 0m", "1h 0m ንግግር · 0m ተቆጥቧል", "አማርኛ"}},
    };
    // The rows run in turn on one page, so each also checks switching from the previous row's
    // language and period; the language is set before the period.
    for (const Row& row : rows) {
        InterfaceLanguage::instance().setLanguage(row.language);
        page.setPeriod(row.period);
        const std::string name = row.language.toStdString() + " " + rawValue(row.period).toStdString();
        EXPECT_FALSE(page.emptyStateShown()) << name;
        const QStringList shown = shownTexts();
        // A failure prints every shown text, one per line, beside the missing one.
        for (const QString& text : row.texts)
            EXPECT_TRUE(shown.contains(text)) << name << ": no \"" << text.toStdString() << "\" in\n"
                                              << shown.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ImpactViewTest, AnEmptyPeriodShowsTheEmptyStateAndItsHintOpensDictate)
{
    // The only entry, on 1 March, lies inside the month ending 20 March but outside the week, so
    // the week is empty while the month is not.
    ImpactView& page = makeView({entry(latin10, local(2026, 3, 1), 5)});
    page.setPeriod(ImpactPeriod::week);
    ASSERT_TRUE(page.emptyStateShown());
    const QStringList shown = shownTexts();
    for (const char* text : {"Your first saved keystroke starts here",
             "Open Dictate and speak what you would otherwise type.", "Choose Dictate in the sidebar"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
    // No figures under the empty state.
    EXPECT_FALSE(shown.contains(QStringLiteral("Words saved from typing")));
    // "10" would be that entry's word figure if any figure leaked through.
    EXPECT_FALSE(shown.contains(QStringLiteral("10")));

    QSignalSpy dictate(&page, &ImpactView::dictateRequested);
    // The click needs an exposed window, so the page is shown and waited for first.
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QTest::mouseClick(page.emptyHint(), Qt::LeftButton);
    EXPECT_EQ(dictate.count(), 1);

    page.setPeriod(ImpactPeriod::month);
    EXPECT_FALSE(page.emptyStateShown());
}

TEST_F(ImpactViewTest, PickerOpensOnThirtyDaysAndTheChartFollowsPeriodAndHistory)
{
    // On the real clock, so that a transcript recorded now lands on today's bar.
    now = QDateTime::currentDateTime();
    ImpactView& page = makeView({
        entry(latin4, now.addSecs(-1), 2),
        entry(latin10, now.addDays(-10), 5),
        entry(geez4, now.addDays(-59), 5),
    });
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    PeriodPicker* picker = page.picker();
    EXPECT_EQ(picker->period(), ImpactPeriod::month);
    struct Row {
        ImpactPeriod period;
        qsizetype bars;
        qint64 words;
    };
    // Week expects 8 bars and month 31, today's bar on top of 7 and 30 past days; words are 4 in
    // the week, 4 + 10 in the month and 4 + 10 + 4 in all.
    const Row rows[] = {
        {ImpactPeriod::week, 8, 4},
        {ImpactPeriod::all, 60, 18}, // 59 days ago to today
        {ImpactPeriod::month, 31, 14},
    };
    // Rows go week, all, then month, so the loop ends back on month before the arrow key.
    for (const Row& row : rows) {
        // As the user picks it.
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(row.period).center());
        const std::string name = rawValue(row.period).toStdString();
        EXPECT_EQ(page.period(), row.period) << name;
        EXPECT_EQ(page.chart()->data().words.size(), row.bars) << name;
        EXPECT_EQ(page.chart()->data().total(), row.words) << name;
        EXPECT_EQ(page.chart()->data().words.last(), 4) << name; // today's
    }
    // Arrow keys move the picker too.
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Left);
    EXPECT_EQ(page.period(), ImpactPeriod::week);

    // A new transcript today: the headline and today's bar grow at once.
    history->record(latin10, TranscriptionEntry::Lane::cloud, 4);
    // The page follows the history with no call on the page: 10 more words today make today's bar
    // 4 + 10 = 14, and in the week the headline is that same 14.
    EXPECT_EQ(page.chart()->data().words.last(), 14);
    EXPECT_EQ(page.model().headlineValue, QStringLiteral("14"));
    // Clearing the history empties the week too, so the empty state returns.
    history->clearAll();
    EXPECT_TRUE(page.emptyStateShown());
}

TEST_F(ImpactViewTest, TrainingNoteOnlyWhileSharingRecordings)
{
    ImpactView& page = makeView({entry(latin4, local(2026, 3, 20, 9, 0), 2)});
    EXPECT_FALSE(page.trainingNoteShown());
    EXPECT_FALSE(shownTexts().contains(QStringLiteral("Helping Amharic grow")));
    // The note follows the shared store setting at once, with no event processing between change
    // and check; the test leaves consent false.
    SharedStore::setValue(SharedStore::Key::dataSharingConsent, true);
    EXPECT_TRUE(page.trainingNoteShown());
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Helping Amharic grow")));
    SharedStore::setValue(SharedStore::Key::dataSharingConsent, false);
    EXPECT_FALSE(page.trainingNoteShown());
}
