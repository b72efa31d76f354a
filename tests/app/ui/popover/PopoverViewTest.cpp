// The popover as a whole: which parts show for which session state.
#include "PopoverFixture.h"

#include "RunTask.h"
#include "app/core/FileJobQueue.h"
#include "app/ui/VoiceMeter.h"
#include "app/ui/popover/DropTargetOverlay.h"
#include "app/ui/popover/FilePromptCard.h"
#include "app/ui/popover/GearMenu.h"
#include "app/ui/popover/MainPopoverView.h"
#include "app/ui/popover/RecordButton.h"
#include "app/ui/popover/StatusLabel.h"
#include "app/ui/popover/TranscriptBox.h"
#include "kit/store/InterfaceLanguage.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

namespace {

using Status = AppState::AppStatus;

} // namespace

TEST_F(PopoverTest, PopoverIsFixedInSize)
{
    // The view is built over the session, the platform clipboard and the recorder's meter source,
    // then shown, because Qt reports a widget as visible only once it and its window are shown.
    // Equal minimum and maximum sizes mean the 340 by 430 popover cannot be resized.
    MainPopoverView view(*state, *state->platform().clipboard, state->recorder().meterSource());
    view.show();
    EXPECT_EQ(view.size(), QSize(340, 430));
    EXPECT_EQ(view.minimumSize(), view.maximumSize());
    // The quit action is added to the view's own actions, so its shortcut fires while the popover
    // has focus and not only from the open gear menu.
    EXPECT_TRUE(view.actions().contains(view.gearMenu()->quitAction())) << "Ctrl+Q works while it is open";
}

TEST_F(PopoverTest, RecordingShowsTheMeterAndAnEmptyTranscriptThenDoneAndTheText)
{
    // The transcript is published through the SessionPublisher side of the session before the view
    // exists, so the view must read the existing transcript when it is built, not only when a
    // change arrives.
    static_cast<SessionPublisher&>(*state).setLastTranscript(QStringLiteral("ትናንት"));
    MainPopoverView view(*state, *state->platform().clipboard, state->recorder().meterSource());
    view.show();
    EXPECT_TRUE(view.statusLabel()->isVisible());
    EXPECT_FALSE(view.voiceMeter()->isVisible());
    EXPECT_EQ(view.transcriptBox()->text(), QStringLiteral("ትናንት"));

    // Clicking the record button's centre starts a recording. The meter takes the status label's
    // place, and the transcript box empties and shows its placeholder.
    QTest::mouseClick(view.recordButton(), Qt::LeftButton, {}, view.recordButton()->rect().center());
    ASSERT_TRUE(state->isRecording());
    EXPECT_TRUE(view.voiceMeter()->isVisible());
    EXPECT_FALSE(view.statusLabel()->isVisible());
    EXPECT_EQ(view.voiceMeter()->barWidth(), 3);
    EXPECT_EQ(view.voiceMeter()->barSpacing(), 2);
    EXPECT_EQ(view.voiceMeter()->height(), 24);
    EXPECT_TRUE(view.transcriptBox()->isVisible());
    EXPECT_TRUE(view.transcriptBox()->text().isEmpty());
    EXPECT_EQ(view.transcriptBox()->placeholderTitle(), QStringLiteral("Your words appear here"));

    // The session's own steps after a transcription.
    state->discard();
    static_cast<SessionPublisher&>(*state).setLastTranscript(QStringLiteral("ሰላም ለሁሉም"));
    EXPECT_FALSE(view.voiceMeter()->isVisible());
    EXPECT_TRUE(view.statusLabel()->isVisible());
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Done"));
    EXPECT_EQ(view.transcriptBox()->text(), QStringLiteral("ሰላም ለሁሉም"));
}

TEST_F(PopoverTest, APendingFilePromptReplacesTheTranscriptAndItsButtonsAnswerIt)
{
    static_cast<SessionPublisher&>(*state).setLastTranscript(QStringLiteral("ሰላም"));
    MainPopoverView view(*state, *state->platform().clipboard, state->recorder().meterSource());
    view.show();
    EXPECT_FALSE(view.filePromptCard()->isVisible());

    // The prompt is raised twice, so that both the transcribe answer (true) and the cancel answer
    // (false) are checked to reach the waiting job.
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        std::optional<bool> answer;
        // The job arms the continuation, publishes the prompt, suspends until a card button
        // answers, and then clears the prompt. Clearing the prompt is what must hide the card
        // again.
        auto job = [&]() -> QCoro::Task<> {
            state->fileJobs().promptContinuation.arm();
            // The prompt carries 245.9 seconds of audio and 90 seconds left. The card shows 4:05
            // rather than 4:06, so fractional seconds are dropped, and 90 seconds reads as 1:30 in
            // both the message and the button.
            static_cast<SessionPublisher&>(*state).setPendingFilePrompt(
                AppState::FilePrompt {QStringLiteral("interview.m4a"), 245.9, 90});
            answer = co_await state->fileJobs().promptContinuation.wait();
            static_cast<SessionPublisher&>(*state).setPendingFilePrompt(std::nullopt);
        };
        // The card is checked right after job() returns, so the coroutine must already have run up
        // to its wait and published the prompt.
        auto task = job();

        ASSERT_TRUE(view.filePromptCard()->isVisible());
        EXPECT_FALSE(view.transcriptBox()->isVisible());
        FilePromptCard* card = view.filePromptCard();
        EXPECT_EQ(card->fileName(), QStringLiteral("interview.m4a"));
        EXPECT_EQ(card->message(), QStringLiteral("This note is 4:05. You have 1:30 left today."));
        EXPECT_EQ(card->cancelButton()->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(card->transcribeButton()->text(), QStringLiteral("Transcribe first 1:30"));

        QTest::mouseClick(accept ? card->transcribeButton() : card->cancelButton(), Qt::LeftButton);
        // The click resolves the continuation. runTask then drives the job through clearing the
        // prompt before its answer is compared.
        runTask(std::move(task));
        EXPECT_EQ(answer, accept);
        EXPECT_FALSE(view.filePromptCard()->isVisible());
        EXPECT_TRUE(view.transcriptBox()->isVisible());
    }

    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    // In Amharic, 61 seconds shows as 1:01 and 59.99 as 0:59. The fraction is cut rather than
    // rounded up to 1:00.
    static_cast<SessionPublisher&>(*state).setPendingFilePrompt(
        AppState::FilePrompt {QStringLiteral("a.ogg"), 61, 59.99});
    EXPECT_EQ(view.filePromptCard()->message(), QStringLiteral("ይህ ፋይል 1:01 ነው፤ ዛሬ የቀረዎት 0:59 ነው።"));
    EXPECT_EQ(view.filePromptCard()->transcribeButton()->text(), QStringLiteral("የመጀመሪያውን 0:59 ጻፍ"));
}

TEST_F(PopoverTest, TheDropOverlayShowsOnlyForTheMenuBarSurface)
{
    MainPopoverView view(*state, *state->platform().clipboard, state->recorder().meterSource());
    view.show();
    EXPECT_FALSE(view.dropTargetOverlay()->isVisible());
    state->fileJobs().setFileDropTargeted(AppState::FileDropSource::window);
    EXPECT_FALSE(view.dropTargetOverlay()->isVisible());
    state->fileJobs().setFileDropTargeted(AppState::FileDropSource::menuBar);
    ASSERT_TRUE(view.dropTargetOverlay()->isVisible());
    EXPECT_EQ(view.dropTargetOverlay()->text(), QStringLiteral("Drop to transcribe"));
    // It covers the content and lets the drag through to the popover.
    EXPECT_TRUE(view.dropTargetOverlay()->geometry().contains(view.recordButton()->geometry()));
    // The overlay ignores the mouse, so drag and drop events reach the popover beneath it while it
    // covers the record button.
    EXPECT_TRUE(view.dropTargetOverlay()->testAttribute(Qt::WA_TransparentForMouseEvents));
    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    EXPECT_EQ(view.dropTargetOverlay()->text(), QStringLiteral("ለመጻፍ እዚህ ይጣሉ"));
    // Clearing the drop target with nullopt hides the overlay, whichever source showed it.
    state->fileJobs().setFileDropTargeted(std::nullopt);
    EXPECT_FALSE(view.dropTargetOverlay()->isVisible());
}

TEST_F(PopoverTest, EveryTextFollowsTheInterfaceLanguage)
{
    MainPopoverView view(*state, *state->platform().clipboard, state->recorder().meterSource());
    view.show();
    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("ለመጀመር ይንኩ"));
    EXPECT_EQ(view.recordButton()->toolTip(), QStringLiteral("መቅዳት ጀምር"));
    EXPECT_EQ(view.transcriptBox()->placeholderTitle(), QStringLiteral("የተናገሩት እዚህ ይታያል"));
    EXPECT_EQ(view.transcriptBox()->placeholderHint(), QStringLiteral("ወይም የድምጽ ፋይል በMeravox መስኮት ላይ ይጣሉ"));
    EXPECT_EQ(view.gearMenu()->quitAction()->text(), QStringLiteral("ውጣ"));

    // Starting a recording switches the record button's tooltip to its stop-and-transcribe text in
    // the current language.
    state->start(true);
    EXPECT_EQ(view.recordButton()->toolTip(), QStringLiteral("አቁም እና ጻፍ"));
    state->discard();
    static_cast<SessionPublisher&>(*state).setStatus(Status::transcribing());
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("በመጻፍ ላይ…"));
    // Going back to idle and publishing a transcript is what makes the label read the Amharic form
    // of "Done".
    static_cast<SessionPublisher&>(*state).setStatus(Status::idle());
    static_cast<SessionPublisher&>(*state).setLastTranscript(QStringLiteral("ሰላም"));
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("ተጠናቀቀ"));

    // Switching back to English relabels the texts for the current state, without any new session
    // change.
    InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Done"));
    EXPECT_EQ(view.gearMenu()->quitAction()->text(), QStringLiteral("Quit Meravox"));
}
