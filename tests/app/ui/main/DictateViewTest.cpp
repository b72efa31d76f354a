// The Dictate tab: the transcript and its edits, Copy's learning, and what is available when.
#include "SessionFixture.h"

#include "app/ui/dictate/DictateView.h"
#include "app/ui/dictate/MicButton.h"
#include "app/ui/editor/AmharicTextEditor.h"
#include "kit/text/LearnedCorrections.h"

#include "kit/store/SharedStore.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using Status = AppState::AppStatus;

class DictateViewTest : public SessionTest {
protected:
    // The base fixture builds the session; the view then takes the session state, the fake
    // platform's clipboard and the recorder's meter source, and is shown before each test.
    void SetUp() override
    {
        SessionTest::SetUp();
        view = std::make_unique<DictateView>(*state, *state->platform().clipboard, state->recorder().meterSource());
        view->resize(700, 600);
        view->show();
    }
    void TearDown() override
    {
        // The view refers to the session state, so it goes before the base fixture tears down.
        view.reset();
        SessionTest::TearDown();
    }

    // As the user types: replaces the editor's whole text through its cursor.
    void edit(const QString& text)
    {
        // Selecting the whole document and inserting replaces the text in one edit through the
        // document, as typing would, rather than through setText.
        QTextCursor cursor(view->editor()->document());
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
        // The edit counts as the user's until the event loop turns.
        QCoreApplication::processEvents();
    }

    // Reloads the stored corrections on every call and returns the first pair whose wrong side
    // matches, or nothing.
    std::optional<LearnedCorrections::Pair> learned(const QString& wrong)
    {
        for (const auto& pair : LearnedCorrections::load().pairs) {
            if (pair.wrong == wrong)
                return pair;
        }
        return std::nullopt;
    }

    std::unique_ptr<DictateView> view;
};

} // namespace

TEST_F(DictateViewTest, CopyLearnsFromTheEditOnceThenCopiesTheText)
{
    // The transcript is set through the SessionPublisher side of the state, and the editor picks
    // it up.
    static_cast<SessionPublisher&>(*state).setLastTranscript(QStringLiteral("ዛሬ ሰሊም ነው"));
    EXPECT_EQ(view->editor()->text(), QStringLiteral("ዛሬ ሰሊም ነው"));
    edit(QStringLiteral("ዛሬ ሰላም ነው"));
    EXPECT_EQ(view->text(), QStringLiteral("ዛሬ ሰላም ነው"));

    // Copy compares the edited text with the raw transcript: the one changed word becomes a
    // learned pair with count 1, the clipboard gets the edited text, and the raw text moves up to
    // the edited one.
    view->copyButton()->click();
    const auto pair = learned(QStringLiteral("ሰሊም"));
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->right, QStringLiteral("ሰላም"));
    EXPECT_EQ(pair->count, 1);
    EXPECT_EQ(fakes.clipboard->text(), QStringLiteral("ዛሬ ሰላም ነው"));
    EXPECT_EQ(view->rawText(), view->text());

    // Nothing changed since: nothing more to learn.
    view->copyButton()->click();
    // The count stays 1 because the first copy already made rawText equal to text.
    EXPECT_EQ(learned(QStringLiteral("ሰሊም"))->count, 1);
    EXPECT_EQ(fakes.clipboard->text(), QStringLiteral("ዛሬ ሰላም ነው"));
}

TEST_F(DictateViewTest, ANewTranscriptReplacesAnEditAndClearEmptiesEverything)
{
    static_cast<SessionPublisher&>(*state).setLastTranscript(QStringLiteral("የመጀመሪያው"));
    edit(QStringLiteral("የተስተካከለ"));
    // A new transcript drops the pending edit: both the shown and the raw text become the new one.
    static_cast<SessionPublisher&>(*state).setLastTranscript(QStringLiteral("አዲሱ ጽሑፍ"));
    EXPECT_EQ(view->editor()->text(), QStringLiteral("አዲሱ ጽሑፍ"));
    EXPECT_EQ(view->text(), QStringLiteral("አዲሱ ጽሑፍ"));
    EXPECT_EQ(view->rawText(), QStringLiteral("አዲሱ ጽሑፍ"));
    EXPECT_FALSE(view->emptyStateShown());
    EXPECT_TRUE(view->copyButton()->isEnabled());

    // Clear empties the editor and the session's last transcript alike, and with no text both Copy
    // and Clear are disabled.
    view->clearButton()->click();
    EXPECT_EQ(view->editor()->text(), QString());
    EXPECT_EQ(state->lastTranscript(), QString());
    EXPECT_TRUE(view->emptyStateShown());
    EXPECT_FALSE(view->copyButton()->isEnabled());
    EXPECT_FALSE(view->clearButton()->isEnabled());

    // White space alone is nothing to copy.
    edit(QStringLiteral("  \n "));
    EXPECT_FALSE(view->copyButton()->isEnabled());
}

TEST_F(DictateViewTest, WhatIsAvailableFollowsTheSession)
{
    // Each row sets both the status and the file-job flag, so no row inherits the last one's
    // state; a file job disables only the audio file button, transcribing disables the mic too,
    // and while recording the mic stays enabled with an empty state line.
    struct Row {
        const char* what;
        Status status;
        bool fileJob;
        bool audioFile;
        bool mic;
        QString line;
    };
    const Row rows[] = {
        {"idle", Status::idle(), false, true, true, QStringLiteral("Tap the mic to start")},
        {"recording", Status::recording(), false, false, true, QString()},
        {"transcribing", Status::transcribing(), false, false, false, QStringLiteral("Transcribing…")},
        {"a file job", Status::idle(), true, false, true, QStringLiteral("Tap the mic to start")},
        {"an error", Status::error(QStringLiteral("No internet connection.")), false, true, true,
            QStringLiteral("No internet connection.")},
    };
    for (const Row& row : rows) {
        static_cast<SessionPublisher&>(*state).setStatus(row.status);
        static_cast<SessionPublisher&>(*state).setFileJobActive(row.fileJob);
        EXPECT_EQ(view->audioFileButton()->isEnabled(), row.audioFile) << row.what;
        EXPECT_EQ(view->micButton()->isEnabled(), row.mic) << row.what;
        EXPECT_EQ(view->stateLine(), row.line) << row.what;
    }
    static_cast<SessionPublisher&>(*state).setStatus(Status::idle());
    static_cast<SessionPublisher&>(*state).setFileJobActive(false);
    // With nothing running, a file note takes the state line over the idle prompt.
    static_cast<SessionPublisher&>(*state).setFileNote(QStringLiteral("talk.ogg: done"));
    EXPECT_EQ(view->stateLine(), QStringLiteral("talk.ogg: done"));
}

TEST_F(DictateViewTest, TheMicrophoneButtonStartsAndShowsTheRecording)
{
    // The click starts recording on the session; discarding through the state alone turns the
    // button back to the mic icon.
    view->micButton()->click();
    EXPECT_TRUE(state->isRecording());
    EXPECT_EQ(view->micButton()->systemName(), QStringLiteral("stop.fill"));
    EXPECT_EQ(view->micButton()->toolTip(), QStringLiteral("Stop and transcribe"));
    state->discard();
    EXPECT_FALSE(state->isRecording());
    EXPECT_EQ(view->micButton()->systemName(), QStringLiteral("mic.fill"));
}

TEST_F(DictateViewTest, TheInstructionNamesTheShortcutAsSetAndFollowsTheLanguage)
{
    // Joins the text of every label, visible or not, one per line.
    const auto instruction = [&] {
        QString all;
        for (QLabel* label : view->findChildren<QLabel*>())
            all += label->text() + u'\n';
        return all;
    };
    EXPECT_TRUE(instruction().contains(QStringLiteral("Press Ctrl+Alt+Space to dictate into any app")))
        << instruction().toStdString();
    // A new shortcut in the shared store shows in the label with no event processing.
    SharedStore::setValue(SharedStore::Key::shortcut, QStringLiteral("Ctrl+Shift+D"));
    EXPECT_TRUE(instruction().contains(QStringLiteral("Press Ctrl+Shift+D to dictate"))) << instruction().toStdString();
    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    // Widgets re-label on the LanguageChange event, which Qt posts.
    QCoreApplication::processEvents();
    EXPECT_TRUE(instruction().contains(QStringLiteral("Ctrl+Shift+D በማንኛውም መተግበሪያ ውስጥ ለመጻፍ ይጫኑ")));
    EXPECT_TRUE(instruction().contains(QStringLiteral("ተናገሩ፣ እኛ እንጽፋለን")));
}
