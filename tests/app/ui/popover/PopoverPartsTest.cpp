// The popover's parts on their own: quota chip, status line, record button, transcript box,
// language chips and the gear menu.
#include "PopoverFixture.h"

#include "TestHome.h"
#include "app/core/FileJobQueue.h"
#include "app/core/QuotaModel.h"
#include "app/ui/Appearance.h"
#include "app/ui/popover/Chip.h"
#include "app/ui/popover/ChooseAudioFiles.h"
#include "app/ui/popover/GearMenu.h"
#include "app/ui/popover/IconButton.h"
#include "app/ui/popover/LanguageChips.h"
#include "app/ui/popover/PopoverStyle.h"
#include "app/ui/popover/QuotaChip.h"
#include "app/ui/popover/RecordButton.h"
#include "app/ui/popover/StatusLabel.h"
#include "app/ui/popover/TranscriptBox.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SharedStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

using Status = AppState::AppStatus;
using Language = AppState::DictationLanguage;

} // namespace

TEST_F(PopoverTest, QuotaChipFollowsTheRemainingSeconds)
{
    // A tone is turned into a colour only at the check, because the secondary colour depends on
    // the chip's own palette.
    enum class Tone { red, orange, secondary };
    struct Row {
        qint64 remaining;
        const char* text;
        Tone tone;
        const char* accessibleName;
    };
    // The rows sit on the boundaries. Minutes round down (59 s gives 0 min, 299 s gives 4 min).
    // The chip is orange below 300 s and red only at exactly 0, so 299 s is "4 min" in orange and
    // 300 s is "5 min" in the secondary colour.
    const Row rows[] = {
        {0, "Limit reached", Tone::red, "Daily limit reached"},
        {1, "0 min left today", Tone::orange, "0 minutes left today"},
        {59, "0 min left today", Tone::orange, "0 minutes left today"},
        {60, "1 min left today", Tone::orange, "1 minutes left today"},
        {299, "4 min left today", Tone::orange, "4 minutes left today"},
        {300, "5 min left today", Tone::secondary, "5 minutes left today"},
        {3599, "59 min left today", Tone::secondary, "59 minutes left today"},
    };
    QWidget window;
    auto* chip = new QuotaChip(state->quota(), &window);
    window.show();
    // The test store starts with no quota snapshot, and then the chip hides itself.
    EXPECT_FALSE(chip->isVisible()) << "no snapshot yet";

    for (const Row& row : rows) {
        SCOPED_TRACE(row.remaining);
        // The chip is checked right after the reload with no wait, so the model must update it
        // synchronously.
        storeRemaining(row.remaining);
        EXPECT_TRUE(chip->isVisible());
        EXPECT_EQ(chip->text(), QString::fromUtf8(row.text));
        EXPECT_EQ(chip->accessibleName(), QString::fromUtf8(row.accessibleName));
        const QColor expected = row.tone == Tone::red ? Appearance::recordingRed()
            : row.tone == Tone::orange                ? Appearance::warningOrange(false)
                                                      : PopoverStyle::secondary(chip->palette());
        EXPECT_EQ(chip->textColor(), expected);
    }

    // A balance stored yesterday says nothing about today.
    storeRemaining(1200, QDateTime::currentDateTimeUtc().addDays(-1));
    // A snapshot dated a day back hides the chip, even with 1200 s left.
    EXPECT_FALSE(chip->isVisible());

    storeRemaining(299);
    // A language switch alone must re-render both the text and the accessible name from the
    // snapshot already loaded.
    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    EXPECT_EQ(chip->text(), QStringLiteral("ዛሬ 4 ደቂቃ ይቀራል"));
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("ዛሬ 4 ደቂቃ ይቀራል"));
    // At zero, the Amharic accessible name differs from the visible text, just as in English.
    storeRemaining(0);
    EXPECT_EQ(chip->text(), QStringLiteral("ገደቡ ደርሷል"));
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("የዛሬው ገደብ ደርሷል"));

    // The orange depends on the palette: 120 s is inside the orange band, and the dark palette
    // must give the dark variant.
    chip->setPalette(Appearance::darkPalette());
    storeRemaining(120);
    EXPECT_EQ(chip->textColor(), Appearance::warningOrange(true));
}

TEST_F(PopoverTest, StatusLabelDescribesTheSession)
{
    // The label reads the session state directly and updates on each change published through
    // SessionPublisher.
    StatusLabel label(*state);
    const QColor red = Appearance::recordingRed();
    const QColor secondary = PopoverStyle::secondary(label.palette());

    // Idle, with no transcript, note or error, the label shows the prompt in the secondary colour.
    EXPECT_EQ(label.text(), QStringLiteral("Tap to start"));
    EXPECT_EQ(label.textColor(), secondary);

    // The cast reaches the publisher setters, so the test can put the session into each state
    // without a backend.
    static_cast<SessionPublisher&>(*state).setLastTranscript(QStringLiteral("ሰላም"));
    EXPECT_EQ(label.text(), QStringLiteral("Done"));
    // A file note outranks "Done".
    static_cast<SessionPublisher&>(*state).setFileNote(QStringLiteral("Not an audio file."));
    EXPECT_EQ(label.text(), QStringLiteral("Not an audio file."));
    EXPECT_EQ(label.textColor(), secondary);

    static_cast<SessionPublisher&>(*state).setFileNote(std::nullopt);
    // The note is cleared before recording, so the recording text is checked without a note
    // around.
    state->start(true);
    ASSERT_TRUE(state->isRecording());
    EXPECT_EQ(label.text(), QStringLiteral("Listening…"));
    // Only recording and errors use red. Done, notes and transcribing stay secondary.
    EXPECT_EQ(label.textColor(), red);
    // Discarding ends the recording with no transcription, so the status can be set by hand next.
    state->discard();

    static_cast<SessionPublisher&>(*state).setStatus(Status::transcribing());
    EXPECT_EQ(label.text(), QStringLiteral("Transcribing…"));
    EXPECT_EQ(label.textColor(), secondary);

    // The error's own text, even with a note or a transcript around.
    static_cast<SessionPublisher&>(*state).setFileNote(QStringLiteral("Not an audio file."));
    // Set after the note, so this checks that the error outranks it.
    static_cast<SessionPublisher&>(*state).setStatus(Status::error(QStringLiteral("Daily limit reached.")));
    EXPECT_EQ(label.text(), QStringLiteral("Daily limit reached."));
    EXPECT_EQ(label.textColor(), red);

    // A long error wraps onto a second line, never a third.
    static_cast<SessionPublisher&>(*state).setStatus(
        Status::error(QString(400, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("word "))));
    // The error is 400 repetitions of "word ", 2000 characters, far more than two lines at 300 px.
    // The height is capped at two lines, max(24, 2 × lineSpacing). A one-line error gives the 24
    // px floor.
    const int twoLines = label.heightForWidth(300);
    static_cast<SessionPublisher&>(*state).setStatus(Status::error(QStringLiteral("Short.")));
    EXPECT_EQ(label.heightForWidth(300), 24);
    EXPECT_EQ(twoLines, std::max(24, 2 * QFontMetrics(label.font()).lineSpacing()));
}

TEST_F(PopoverTest, RecordButtonFollowsTheStatus)
{
    // The button follows the session status for its icon, tooltip, enabled state and pulse.
    RecordButton button(*state);
    button.show();
    EXPECT_EQ(button.systemName(), QStringLiteral("mic.fill"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Start dictating"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Start dictating"));
    EXPECT_TRUE(button.isEnabled());
    EXPECT_FALSE(button.isPulsing());

    // A click outside the circle, in the ring's margin, starts nothing.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(2, 2));
    // Point (2,2) is in the widget's corner, outside the circle the button takes clicks in.
    EXPECT_FALSE(state->isRecording());

    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    ASSERT_TRUE(state->isRecording());
    EXPECT_EQ(button.systemName(), QStringLiteral("stop.fill"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Stop and transcribe"));
    EXPECT_TRUE(button.isEnabled());
    // The pulse runs only while recording.
    EXPECT_TRUE(button.isPulsing());
    button.hide();
    // Hiding the button stops the pulse, and showing it again restarts it while still recording.
    EXPECT_FALSE(button.isPulsing()) << "no animation nobody sees";
    button.show();
    EXPECT_TRUE(button.isPulsing());
    state->discard();
    // Leaving the recording state stops the pulse even while the button is visible.
    EXPECT_FALSE(button.isPulsing());

    static_cast<SessionPublisher&>(*state).setStatus(Status::transcribing());
    EXPECT_EQ(button.systemName(), QStringLiteral("ellipsis"));
    // While transcribing, the button is disabled, so the click below must not start a recording.
    EXPECT_FALSE(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_FALSE(state->isRecording());

    static_cast<SessionPublisher&>(*state).setStatus(Status::error(QStringLiteral("No microphone.")));
    EXPECT_EQ(button.systemName(), QStringLiteral("mic.fill"));
    // An error puts the idle icon back and enables the button again.
    EXPECT_TRUE(button.isEnabled());

    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    // The tooltip follows a language change made after construction.
    EXPECT_EQ(button.toolTip(), QStringLiteral("መቅዳት ጀምር"));
}

TEST_F(PopoverTest, RecordButtonGrowsOnHoverExceptWhileTranscribing)
{
    RecordButton button(*state);
    button.show();
    // Enter and Leave events are sent directly, so no real pointer is needed; qWaitFor polls while
    // the scale animates.
    QEnterEvent enter(button.rect().center(), button.rect().center(), button.mapToGlobal(button.rect().center()));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(button.currentScale(), RecordButton::hoverScale); }));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(button.currentScale(), 1.0); }));

    static_cast<SessionPublisher&>(*state).setStatus(Status::transcribing());
    QApplication::sendEvent(&button, &enter);
    // After a fixed wait, the scale must still be exactly 1.0, since no hover growth starts while
    // transcribing.
    QTest::qWait(250);
    EXPECT_DOUBLE_EQ(button.currentScale(), 1.0);
}

TEST_F(PopoverTest, CopyPutsTheTranscriptOnTheClipboardAndShowsACheckMarkForAMoment)
{
    // The box copies into the fake clipboard, which records each text set with its purpose.
    TranscriptBox box(fakes.clipboard);
    box.show();
    // With no text, the copy button is hidden.
    EXPECT_FALSE(box.copyButton()->isVisible()) << "nothing to copy";
    EXPECT_EQ(box.placeholderTitle(), QStringLiteral("Your words appear here"));
    // Tray icons take no drops: the hint sends files to the window that does.
    EXPECT_EQ(box.placeholderHint(), QStringLiteral("or drop an audio file on the Meravox window"));

    const QString text = QStringLiteral("ዛሬ ጠዋት ቡና ጠጣን።");
    box.setText(text);
    ASSERT_TRUE(box.copyButton()->isVisible());
    EXPECT_EQ(box.copyButton()->toolTip(), QStringLiteral("Copy"));
    QElapsedTimer clock;
    // Started before the click, to measure how long the check mark stays.
    clock.start();
    QTest::mouseClick(box.copyButton(), Qt::LeftButton);
    EXPECT_EQ(fakes.clipboard->text(), text);
    ASSERT_FALSE(fakes.clipboard->textsSet.isEmpty());
    // The last recorded write must be tagged as a copy, not some other purpose.
    EXPECT_EQ(fakes.clipboard->textsSet.last().second, Clipboard::Purpose::copy);
    EXPECT_TRUE(box.isCopied());
    EXPECT_EQ(box.copyButton()->systemName(), QStringLiteral("checkmark"));
    // While copied, the button shows a check mark in the accent colour.
    EXPECT_EQ(box.copyButton()->symbolColor(), PopoverStyle::accent(box.palette()));

    // The check mark reverts by itself. The 5 s bound only guards against a hang.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box.isCopied(); }, 5000));
    // Not before its time (the timer may fire a little early, never by much).
    EXPECT_GE(clock.elapsed(), TranscriptBox::copiedMilliseconds - 50);
    EXPECT_EQ(box.copyButton()->systemName(), QStringLiteral("doc.on.doc"));
    // After reverting, the symbol has no colour override left.
    EXPECT_FALSE(box.copyButton()->symbolColor().has_value());
}

TEST_F(PopoverTest, LanguageChipsSetTheDictationLanguage)
{
    LanguageChips chips;
    chips.show();
    // There is one chip for each of the three dictation languages.
    ASSERT_EQ(chips.chips().size(), 3);
    const auto selected = [&] {
        QList<bool> result;
        for (Chip* chip : chips.chips())
            result << chip->isSelected();
        return result;
    };
    EXPECT_EQ(chips.chips()[0]->text(), QStringLiteral("Amharic only"));
    EXPECT_EQ(chips.chips()[1]->text(), QStringLiteral("Amharic + English"));
    EXPECT_EQ(chips.chips()[2]->text(), QStringLiteral("English only"));
    // With nothing stored, the middle chip (Amharic + English) is selected.
    EXPECT_EQ(selected(), (QList<bool> {false, true, false}));

    QTest::mouseClick(chips.chips()[0], Qt::LeftButton);
    // A click stores both the language value and its string form in the shared store.
    EXPECT_EQ(SharedStore::dictationLanguage(), Language::amharic);
    EXPECT_EQ(SharedStore::store().stringValue(SharedStore::Key::languageMode.key()), QStringLiteral("am"));
    EXPECT_EQ(selected(), (QList<bool> {true, false, false}));

    // Pressing the selected chip keeps it selected.
    QTest::mouseClick(chips.chips()[0], Qt::LeftButton);
    // The chips behave like radio buttons: pressing the selected one never leaves none selected.
    EXPECT_EQ(selected(), (QList<bool> {true, false, false}));

    // A change made elsewhere (the settings) shows here too.
    SharedStore::setValue(SharedStore::Key::languageMode, Language::english);
    // The chips observe the shared store, so a write from elsewhere reselects without any click.
    EXPECT_EQ(selected(), (QList<bool> {false, false, true}));

    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    // Chip texts follow a later interface language change.
    EXPECT_EQ(chips.chips()[0]->text(), QStringLiteral("አማርኛ ብቻ"));
}

TEST_F(PopoverTest, GearMenuOffersItsItems)
{
    GearMenu gear(*state);
    EXPECT_EQ(gear.toolTip(), QStringLiteral("More"));
    QStringList texts;
    // A separator is written as "-", so the order of items and separators is compared as one list.
    for (QAction* action : gear.menu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts,
        (QStringList {QStringLiteral("Open Meravox…"), QStringLiteral("Open audio file…"),
            QStringLiteral("Check for updates…"), QStringLiteral("-"), QStringLiteral("Quit Meravox")}));
    ASSERT_TRUE(gear.checkForUpdatesAction()->isEnabled());
    int updateChecks = 0;
    QObject::connect(&gear, &GearMenu::checkForUpdatesRequested, [&] { ++updateChecks; });
    gear.checkForUpdatesAction()->trigger();
    // Triggering the action emits the request signal exactly once.
    EXPECT_EQ(updateChecks, 1);
    // Quit carries the Ctrl+Q shortcut.
    EXPECT_EQ(gear.quitAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    // No window to open yet.
    gear.showMenu();
    // Until a main window is reported available, the open-window item is hidden when the menu
    // shows.
    EXPECT_FALSE(gear.openMeravoxAction()->isVisible());
    // The menu is hidden before availability changes, so the next showMenu starts fresh.
    gear.menu()->hide();
    int opened = 0;
    QObject::connect(&gear, &GearMenu::openMeravoxRequested, [&] { ++opened; });
    gear.setMainWindowAvailable(true);
    gear.showMenu();
    EXPECT_TRUE(gear.openMeravoxAction()->isVisible());
    gear.menu()->hide();
    gear.openMeravoxAction()->trigger();
    // Triggering the now-visible item emits the open request once.
    EXPECT_EQ(opened, 1);

    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    EXPECT_EQ(gear.quitAction()->text(), QStringLiteral("ውጣ"));
    // Action texts and the tooltip follow the interface language.
    EXPECT_EQ(gear.openAudioFileAction()->text(), QStringLiteral("የድምጽ ፋይል ክፈት…"));
    EXPECT_EQ(gear.toolTip(), QStringLiteral("ተጨማሪ"));
}

TEST_F(PopoverTest, OpenAudioFileTranscribesTheChosenFiles)
{
    GearMenu gear(*state);
    // The spy records each finished file job with its file URL as the first argument.
    QSignalSpy finished(&state->fileJobs(), &FileJobQueue::fileJobFinished);
    // This collects the visible file dialogs among top-level widgets, to count how many the gear
    // has opened.
    const auto openDialogs = [] {
        QList<QFileDialog*> dialogs;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                dialogs << dialog;
        }
        return dialogs;
    };
    gear.openAudioFileAction()->trigger();
    // A second request brings the open dialog forward instead of stacking another.
    gear.openAudioFileAction()->trigger();
    // Two triggers must still leave a single visible dialog.
    ASSERT_EQ(openDialogs().size(), 1);
    QFileDialog* dialog = openDialogs().first();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose audio to transcribe"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    const QString filter = dialog->nameFilters().join(QLatin1Char(' '));
    for (const char* pattern : {"*.ogg", "*.opus", "*.oga", "*.mp3", "*.wav", "*.mp4"})
        EXPECT_TRUE(filter.contains(QLatin1String(pattern))) << pattern;
    // The filter lists only audio and media patterns, not text files.
    EXPECT_FALSE(filter.contains(QLatin1String("*.txt")));

    // A file that is no audio at all: the job ends at once, having received the file.
    const QString path = QDir(TestHome::path()).filePath(QStringLiteral("note.wav"));
    // The file has a .wav name but no audio content, so the job must fail quickly after receiving
    // it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a wave file");
    file.close();
    dialog->setDirectory(QFileInfo(path).absolutePath());
    dialog->selectFile(QFileInfo(path).fileName());
    // QFileDialog::accept is protected. Calling it through QDialog still reaches the override,
    // which takes the selected files.
    static_cast<QDialog*>(dialog)->accept();
    // The job starts as soon as the dialog is accepted, before any event loop runs.
    EXPECT_TRUE(state->fileJobActive());
    ASSERT_TRUE(finished.wait(10000));
    // The finished job reports the chosen file's URL, showing the dialog's selection reached the
    // queue.
    EXPECT_EQ(finished.first().first().toUrl(), QUrl::fromLocalFile(path));
}
