// The History tab: search, the empty state, "Clear all", the cards' buttons and keyboard, and the
// texts in both languages.
#include "app/ui/history/HistoryView.h"
#include "app/history/TranscriptionHistory.h"
#include "app/ui/history/HistoryCardDelegate.h"
#include "app/ui/history/HistoryListModel.h"
#include "kit/store/InterfaceLanguage.h"
#include "platform/FakeClipboard.h"

#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test makes a file-backed history in a temporary directory and creates the view with
// makeView either before or after recording. Views are thus tested on existing entries and on
// entries recorded while they are shown.
class HistoryViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Most tests expect the English texts, and TearDown restores English after the language
        // test changes it.
        InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
        path = dir.filePath(QStringLiteral("history.json"));
        history = std::make_unique<TranscriptionHistory>(path);
    }
    void TearDown() override
    {
        // The view is destroyed first because it was built on the history and clipboard. The wait
        // then lets the last save finish before the members go away, with the temporary directory
        // destroyed last.
        view.reset();
        history->saved().waitForFinished();
        InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
    }

    HistoryView& makeView()
    {
        // This replaces any earlier view; the returned reference stays valid until the next
        // makeView or TearDown.
        view = std::make_unique<HistoryView>(*history, clipboard);
        view->resize(700, 560);
        return *view;
    }
    // Newest first, as recorded last to first.
    void record(const QStringList& texts)
    {
        // Texts are recorded from last to first, so the newest-first view lists them in the given
        // order. For the fixture, fixture[2] is recorded first and fixture[0] last, which puts
        // fixture[0] on top.
        for (qsizetype i = texts.size() - 1; i >= 0; --i)
            history->record(texts.at(i), TranscriptionEntry::Lane::cloud, 3);
    }
    // This reads the view's model, which holds only the entries that pass the current search, as
    // the search test's comparisons with filtered rows rely on.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const TranscriptionEntry& entry : view->model().entries())
            texts << entry.text;
        return texts;
    }
    QStringList savedTexts()
    {
        // Waiting for the pending save makes the file read reflect the last change.
        history->saved().waitForFinished();
        QFile file(path);
        // A missing file yields "<no file>" so comparisons fail with a readable value; a file that
        // does not decode gives an empty list.
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<no file>")};
        QStringList texts;
        for (const TranscriptionEntry& entry :
            TranscriptionEntry::decodeList(file.readAll()).value_or(QList<TranscriptionEntry> {}))
            texts << entry.text;
        return texts;
    }
    // Clicks a part of the card in this row, where the user would.
    void click(int row, HistoryCardDelegate::Part part)
    {
        QListView* list = view->list();
        const QModelIndex index = view->model().index(row, 0);
        // Scrolling first makes the card's visual rect, and so the button geometry taken from the
        // delegate, match what is on screen.
        list->scrollTo(index);
        const HistoryCardDelegate::Geometry g = view->delegate().geometry(list->visualRect(index), index);
        // Any part other than copy clicks the delete button.
        const QRect target = part == HistoryCardDelegate::Part::copy ? g.copyButton : g.deleteButton;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, target.center());
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TranscriptionHistory> history;
    FakeClipboard clipboard;
    std::unique_ptr<HistoryView> view;
};

// These texts suit the search rows: "abc" and "ABEBE" differ in case from their searches, and "a"
// occurs in the first and third texts but not in the Ethiopic second. None of them contains
// "lecture.wav".
const QStringList fixture = {
    QStringLiteral("Buy milk and abc bread"),
    QStringLiteral("ሰላም ዓለም፣ ዛሬ ቡና ጠጣን"),
    QStringLiteral("Call ABEBE about the lecture"),
};

} // namespace

TEST_F(HistoryViewTest, SearchNarrowsTheListWithoutReorderingIt)
{
    record(fixture);
    HistoryView& page = makeView();
    struct Row {
        QString search;
        QStringList shown;
    };
    const Row rows[] = {
        {QString(), fixture},
        {QStringLiteral("  \t\n "), fixture}, // blank: everything
        {QStringLiteral("ABC"), {fixture[0]}}, // case does not matter
        {QStringLiteral("abebe"), {fixture[2]}},
        {QStringLiteral(" ቡና "), {fixture[1]}}, // trimmed
        {QStringLiteral("a"), {fixture[0], fixture[2]}}, // order kept
        {QStringLiteral("lecture.wav"), {}},
    };
    for (const Row& row : rows) {
        page.searchField()->setText(row.search);
        EXPECT_EQ(shownTexts(), row.shown) << row.search.toStdString();
        EXPECT_EQ(page.list()->model()->rowCount(), row.shown.size());
        // The empty state appears exactly when the search leaves no rows, as with "lecture.wav",
        // even though entries exist.
        EXPECT_EQ(page.emptyStateShown(), row.shown.isEmpty()) << row.search.toStdString();
        // "Clear all" follows the history, not the filtered list.
        EXPECT_FALSE(page.clearAllButton()->isHidden()) << row.search.toStdString();
    }
    // The empty state keeps the no-transcriptions wording even when it stands for a search with no
    // result.
    EXPECT_EQ(page.emptyStateText(), QStringLiteral("No transcriptions yet"));
}

TEST_F(HistoryViewTest, FileNamesAndDatesAreNotSearched)
{
    // The file name comes only as the fourth argument, and "board" appears nowhere in the text
    // itself.
    history->record(QStringLiteral("minutes of the meeting"), TranscriptionEntry::Lane::cloud, 3,
        QStringLiteral("board-meeting.m4a"));
    HistoryView& page = makeView();
    page.searchField()->setText(QStringLiteral("board"));
    EXPECT_TRUE(page.emptyStateShown());
    page.searchField()->setText(QStringLiteral("meeting"));
    EXPECT_EQ(shownTexts(), QStringList {QStringLiteral("minutes of the meeting")});
}

TEST_F(HistoryViewTest, ClearAllOnlyWithEntriesAndTheListFollowsTheHistoryAtOnce)
{
    HistoryView& page = makeView();
    // With no entries yet, Clear all is hidden and the empty state is shown. The next record must
    // update both in the same view.
    EXPECT_TRUE(page.clearAllButton()->isHidden());
    EXPECT_TRUE(page.emptyStateShown());

    history->record(QStringLiteral("first words"), TranscriptionEntry::Lane::cloud, 2);
    EXPECT_FALSE(page.clearAllButton()->isHidden());
    EXPECT_FALSE(page.emptyStateShown());
    EXPECT_EQ(shownTexts(), QStringList {QStringLiteral("first words")});

    // A new transcript shows while a search hides it only if it does not match.
    page.searchField()->setText(QStringLiteral("first"));
    // "second words" does not contain "first", so the active search keeps it out. "first again"
    // matches and goes to the top as the newest entry.
    history->record(QStringLiteral("second words"), TranscriptionEntry::Lane::cloud, 2);
    EXPECT_EQ(shownTexts(), QStringList {QStringLiteral("first words")});
    history->record(QStringLiteral("first again"), TranscriptionEntry::Lane::cloud, 2);
    EXPECT_EQ(shownTexts(), (QStringList {QStringLiteral("first again"), QStringLiteral("first words")}));
}

TEST_F(HistoryViewTest, DeleteAndClearAllActAtOnceAndAreSaved)
{
    record(fixture);
    HistoryView& page = makeView();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    // Deleting row 1 removes the Ethiopic text from both the view and the saved file.
    click(1, HistoryCardDelegate::Part::remove);
    EXPECT_EQ(shownTexts(), (QStringList {fixture[0], fixture[2]}));
    EXPECT_EQ(savedTexts(), (QStringList {fixture[0], fixture[2]}));

    // Deleting from a filtered list removes the entry under the pointer, not the one at its row
    // in the whole history.
    page.searchField()->setText(QStringLiteral("abebe"));
    click(0, HistoryCardDelegate::Part::remove);
    EXPECT_TRUE(page.emptyStateShown());
    // The filtered list is now empty, but the history still holds fixture[0], so Clear all stays
    // visible.
    EXPECT_FALSE(page.clearAllButton()->isHidden());
    EXPECT_EQ(savedTexts(), QStringList {fixture[0]});

    // Clear all empties the history, hides its own button and writes an empty list to the file.
    QTest::mouseClick(page.clearAllButton(), Qt::LeftButton);
    EXPECT_TRUE(page.clearAllButton()->isHidden());
    EXPECT_TRUE(page.emptyStateShown());
    EXPECT_TRUE(history->transcriptions().isEmpty());
    EXPECT_EQ(savedTexts(), QStringList {});
}

TEST_F(HistoryViewTest, CopyPutsTheCardsTextOnTheClipboard)
{
    record(fixture);
    HistoryView& page = makeView();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // This copies the second card; the fake clipboard records each text it was given together with
    // its purpose.
    click(1, HistoryCardDelegate::Part::copy);
    ASSERT_FALSE(clipboard.textsSet.isEmpty());
    EXPECT_EQ(clipboard.textsSet.last(), std::make_pair(fixture[1], Clipboard::Purpose::copy));
    EXPECT_EQ(clipboard.text(), fixture[1]);
    // Copying changes nothing in the history.
    EXPECT_EQ(shownTexts(), fixture);
}

TEST_F(HistoryViewTest, KeyboardFindsAndDeletes)
{
    record(fixture);
    HistoryView& page = makeView();
    page.show();
    page.activateWindow();
    // The window must be active because the shortcut and the Delete key work through keyboard
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));

    page.list()->setFocus();
    QTest::keyClick(page.list(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(page.searchField()->hasFocus());

    page.list()->setFocus();
    // Row 1 is the Ethiopic text. Delete removes it, and the current row stays 1, which now holds
    // fixture[2].
    page.list()->setCurrentIndex(page.model().index(1, 0));
    QTest::keyClick(page.list(), Qt::Key_Delete);
    EXPECT_EQ(shownTexts(), (QStringList {fixture[0], fixture[2]}));
    // The card that moved up takes the focus, so Delete can go on.
    EXPECT_EQ(page.list()->currentIndex().row(), 1);
    QTest::keyClick(page.list(), Qt::Key_Delete);
    EXPECT_EQ(shownTexts(), QStringList {fixture[0]});
    // Both deletions are saved, leaving only the first text in the file.
    EXPECT_EQ(savedTexts(), QStringList {fixture[0]});
}

TEST_F(HistoryViewTest, TheTextUnderThePointerIsSelectableAndKeepsASelection)
{
    record(fixture);
    HistoryView& page = makeView();
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QListView* list = page.list();
    // This gives the centre of the text area the delegate lays out for a row, where the pointer
    // must rest for a label to appear.
    const auto textCentre = [&](int row) {
        const QModelIndex index = page.model().index(row, 0);
        return page.delegate().geometry(list->visualRect(index), index).text.center();
    };
    // This gives the label, if any, that the list currently places over a row's card.
    const auto labelOver
        = [&](int row) { return qobject_cast<QLabel*>(list->indexWidget(page.model().index(row, 0))); };

    // Resting the pointer on a card's text puts a selectable QLabel with that text over the card.
    QTest::mouseMove(list->viewport(), textCentre(0));
    QLabel* label = labelOver(0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), fixture[0]);
    EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);

    QTest::mouseMove(list->viewport(), textCentre(2));
    // Moving to another card removes the first card's label and gives the new card its own.
    EXPECT_EQ(labelOver(0), nullptr);
    label = labelOver(2);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), fixture[2]);

    // A selection the user made stays while the pointer passes over other cards, and Delete then
    // removes the card whose text has the focus.
    label->setFocus();
    // Selecting the first four characters of "Call ABEBE about the lecture" gives "Call".
    label->setSelection(0, 4);
    QTest::mouseMove(list->viewport(), textCentre(0));
    EXPECT_EQ(labelOver(0), nullptr);
    // The focused label keeps its selection and stays over row 2 while the pointer passes over row
    // 0, which gets no label.
    ASSERT_EQ(labelOver(2), label);
    EXPECT_EQ(label->selectedText(), QStringLiteral("Call"));
    // Delete pressed in the label removes that label's card, fixture[2], not the card under the
    // pointer.
    QTest::keyClick(label, Qt::Key_Delete);
    EXPECT_EQ(shownTexts(), (QStringList {fixture[0], fixture[1]}));
}

TEST_F(HistoryViewTest, CardsShowTheFileNameElidedInTheMiddleAndOnlyWhenThereIsOne)
{
    const QString longName = QStringLiteral("interview-with-the-minister-of-agriculture-full-recording-part-two.m4a");
    // The entry with a file is recorded first, so the dictated entry, recorded later, is row 0.
    history->record(QStringLiteral("from a file"), TranscriptionEntry::Lane::cloud, 3, longName);
    history->record(QStringLiteral("dictated"), TranscriptionEntry::Lane::cloud, 3);
    HistoryView& page = makeView();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const HistoryCardDelegate& delegate = page.delegate();
    QListView* list = page.list();

    const QModelIndex dictated = page.model().index(0, 0);
    // An entry recorded without a file name gets an empty file-label rect, so nothing is drawn for
    // it.
    EXPECT_TRUE(delegate.geometry(list->visualRect(dictated), dictated).fileLabel.isEmpty());
    const QModelIndex fromFile = page.model().index(1, 0);
    const QRect label = delegate.geometry(list->visualRect(fromFile), fromFile).fileLabel;
    ASSERT_FALSE(label.isEmpty());
    // The label keeps clear of the buttons.
    EXPECT_LT(label.right(), delegate.geometry(list->visualRect(fromFile), fromFile).copyButton.left());

    // Elided to a width of 160, the long name gets shorter, contains the ellipsis character and
    // keeps both its start and its extension, so the cut falls in the middle. A short name fits
    // and comes back unchanged.
    const QString shown = delegate.elidedFileName(longName, 160);
    EXPECT_LT(shown.size(), longName.size());
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("interview"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".m4a"))) << shown.toStdString();
    EXPECT_EQ(delegate.elidedFileName(QStringLiteral("a.wav"), 160), QStringLiteral("a.wav"));
}

TEST_F(HistoryViewTest, TextsInBothLanguages)
{
    record({fixture[0]});
    HistoryView& page = makeView();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    struct Row {
        QString language, title, search, clearAll, empty, copy, remove;
    };
    const Row rows[] = {
        {"en", "History", "Search", "Clear all", "No transcriptions yet", "Copy", "Delete"},
        {"am", "ታሪክ", "ፈልግ", "ሁሉንም አጽዳ", "ገና ምንም ታሪክ የለም", "ቅዳ", "ሰርዝ"},
    };
    for (const Row& row : rows) {
        // After the switch the checks run straight away, without turning the event loop, so the
        // open view must take the new texts at once.
        InterfaceLanguage::instance().setLanguage(row.language);
        const std::string name = row.language.toStdString();
        const QList<QLabel*> labels = page.findChildren<QLabel*>();
        // The title is searched among all the page's labels, since the view offers no accessor for
        // it.
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == row.title; }))
            << name;
        EXPECT_EQ(page.searchField()->placeholderText(), row.search) << name;
        EXPECT_EQ(page.clearAllButton()->text(), row.clearAll) << name;
        EXPECT_EQ(page.emptyStateText(), row.empty) << name;

        // The buttons' tooltips, asked for where the pointer would rest.
        QListView* list = page.list();
        const QModelIndex index = page.model().index(0, 0);
        const HistoryCardDelegate::Geometry g = page.delegate().geometry(list->visualRect(index), index);
        for (const auto& [rect, expected] :
            {std::pair {g.copyButton, row.copy}, std::pair {g.deleteButton, row.remove}}) {
            // The tooltip is requested with a help event at the button's centre, in viewport and
            // global coordinates, as a resting pointer would send. hideText clears it before the
            // next button is checked.
            QHelpEvent help(QEvent::ToolTip, rect.center(), list->viewport()->mapToGlobal(rect.center()));
            QCoreApplication::sendEvent(list->viewport(), &help);
            EXPECT_EQ(QToolTip::text(), expected) << name;
            QToolTip::hideText();
        }
    }
}

TEST(HistoryTimestamp, AbbreviatedMonthDayAndTimeInTheLocale)
{
    // One local-time moment is formatted in three locales. The expected forms show an abbreviated
    // month, no year, and each locale's own order of day and month and its 12- or 24-hour clock.
    const QDateTime at(QDate(2026, 3, 4), QTime(15, 7), Qt::LocalTime);
    struct Row {
        QLocale locale;
        QString expected;
    };
    const Row rows[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("Mar 4, 3:07 PM")},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("4 Mar, 15:07")},
        {QLocale(QLocale::Amharic, QLocale::Ethiopia), QStringLiteral("ማርች 4, 3:07 ከሰዓት")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(HistoryListModel::timestampText(at, row.locale), row.expected) << row.locale.name().toStdString();
}
