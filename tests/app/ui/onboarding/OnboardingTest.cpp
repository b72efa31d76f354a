/*
 * Exercises the onboarding pages, the view that steps through them and the window controller that
 * finishes setup, all over the fixture's fakes. Each desktop answer reads a fixture field
 * (microphone, typing, checkLevel, checkStartError) when it is called, so a test changes a field
 * and then either calls poll() or waits for the view's own one-second poll. Parts are found by
 * object name through part(), which fails the test on a missing name. Tests that depend on stored
 * flags or on the autostart file clear them first.
 */
#include "OnboardingFixture.h"
#include "TestHome.h"

#include "app/platform/AutostartLoginItem.h"
#include "app/ui/VoiceMeter.h"
#include "app/ui/onboarding/ChoiceCard.h"
#include "app/ui/onboarding/OnboardingWindowController.h"
#include "app/ui/onboarding/PermissionCard.h"
#include "app/ui/onboarding/PrivacyPage.h"
#include "app/ui/onboarding/ProgressDots.h"
#include "app/ui/onboarding/TypingPage.h"
#include "app/ui/shortcut/ShortcutRecorder.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SharedStore.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <set>

namespace {

// Measured against the widget's own top-level window, so the answer is the same whether or not
// that window is on screen; an explicitly hidden ancestor still makes it false.
bool shown(QWidget* widget)
{
    return widget->isVisibleTo(widget->window());
}

// The text of a microphone card with nothing found; it is also what a device that fails to open
// leaves behind, so several tests compare against it.
const QString noMicrophone
    = QStringLiteral("No microphone was found. Connect one or choose it in your system's Sound settings.");

} // namespace

TEST_F(OnboardingTest, PagesInOrderWithTheirTitlesAndButton)
{
    OnboardingView view(desktop());
    view.show();
    struct Row {
        OnboardingPage page;
        QString title;
        QString button;
        QString caption;
    };
    // Listed in page order: the loop expects the view to open on welcome and each Next click to
    // move exactly one page on.
    const Row rows[] = {
        {OnboardingPage::welcome, "Meravox", "Get started", ""},
        {OnboardingPage::steps, "How it works", "Continue", ""},
        {OnboardingPage::privacy, "Your recordings", "Continue", ""},
        {OnboardingPage::typing, "Two permissions", "Continue", "This continues on its own once both are granted."},
        {OnboardingPage::shortcut, "You're all set", "Start dictating", ""},
    };
    auto* next = part<QPushButton>(view, "next");
    auto* caption = part<QLabel>(view, "caption");
    auto* back = part<QPushButton>(view, "back");
    // Taken on the welcome page, whose caption is empty, so the typing page's one-line caption
    // must fit the same height.
    const int captionHeight = caption->height();
    for (const Row& row : rows) {
        const int index = static_cast<int>(row.page);
        SCOPED_TRACE(index);
        ASSERT_EQ(view.page(), row.page);
        QLabel* title = part<QLabel>(*view.pageView(row.page), "title");
        EXPECT_EQ(title->text(), row.title);
        EXPECT_TRUE(shown(title));
        EXPECT_EQ(next->text(), row.button);
        EXPECT_TRUE(next->isEnabled());
        EXPECT_EQ(caption->text(), row.caption);
        // The caption's line keeps its height on every page.
        EXPECT_EQ(caption->height(), captionHeight);
        EXPECT_EQ(shown(back), index > 0);
        // The dots name the page as index plus one of five, e.g. the typing page at index 3 reads
        // "Step 4 of 5".
        EXPECT_EQ(view.findChild<ProgressDots*>()->accessibleName(), QStringLiteral("Step %1 of 5").arg(index + 1));
        // Next is not clicked on the last page, so the loop leaves the view on shortcut, where the
        // back walk below starts.
        if (row.page != OnboardingPage::shortcut)
            next->click();
    }
    const QWidget& steps = *view.pageView(OnboardingPage::steps);
    EXPECT_EQ(part<QLabel>(steps, "stepTitle1")->text(), QStringLiteral("Press Ctrl+Alt+Space"));
    EXPECT_EQ(part<QLabel>(steps, "stepLine1")->text(),
        QStringLiteral("In any app — Firefox, Slack, LibreOffice. Meravox stays in the system tray."));
    EXPECT_EQ(part<QLabel>(steps, "stepTitle3")->text(), QStringLiteral("Press Ctrl+Alt+Space again"));
    // The last page records the shortcut; a new chord reaches the session's grab at once, and the
    // steps name it.
    auto* recorder = part<ShortcutRecorder>(*view.pageView(OnboardingPage::shortcut), "shortcutRecorder");
    ASSERT_TRUE(shown(recorder));
    EXPECT_EQ(recorder->chord(), QKeySequence(QStringLiteral("Ctrl+Alt+Space")));
    // Emitting the recorder's signal directly skips key presses; the chord must still land on the
    // fake global shortcut and relabel the steps page left behind earlier.
    emit recorder->shortcutChanged(QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    EXPECT_EQ(fakes.globalShortcut->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    EXPECT_EQ(part<QLabel>(steps, "stepTitle1")->text(), QStringLiteral("Press Ctrl+Shift+D"));

    // Steps back from index 4 down to 1; each click must land exactly one page earlier, ending on
    // welcome.
    for (int index = static_cast<int>(OnboardingPage::shortcut); index > 0; --index) {
        back->click();
        EXPECT_EQ(view.page(), static_cast<OnboardingPage>(index - 1));
    }
}

TEST_F(OnboardingTest, TypingPageHoldsTheUserUntilBothPermissionsAreHeld)
{
    // The fixture's microphone stays true, so only typing is missing: the microphone card shows
    // its check mark while the typing card offers its button.
    typing = false;
    TypingPage page(desktop());
    page.show();
    QSignalSpy held(&page, &TypingPage::bothHeld);
    auto* microphone = part<PermissionCard>(page, "microphone");
    auto* typingCard = part<PermissionCard>(page, "typing");
    EXPECT_FALSE(page.canGoOn());
    EXPECT_EQ(page.buttonText(), QStringLiteral("Waiting for permissions…"));
    EXPECT_EQ(page.caption(), QStringLiteral("This continues on its own once both are granted."));
    EXPECT_TRUE(microphone->checkMark()->isVisibleTo(&page));
    EXPECT_FALSE(microphone->actionButton()->isVisibleTo(&page));
    EXPECT_TRUE(typingCard->actionButton()->isVisibleTo(&page));
    EXPECT_EQ(typingCard->actionButton()->text(), QStringLiteral("Open Settings"));
    EXPECT_FALSE(part<QLabel>(page, "typingNote")->isVisibleTo(&page));
    // The button only calls askTypingConsent, which counts requests; asking grants nothing, so the
    // poll that follows must not emit bothHeld.
    typingCard->actionButton()->click();
    EXPECT_EQ(consentRequests, 1);
    page.poll();
    EXPECT_EQ(held.count(), 0);

    // The user allows typing elsewhere; the next tick notices.
    typing = true;
    page.poll();
    // Exactly one emission on the first poll that finds both held.
    EXPECT_EQ(held.count(), 1);
    EXPECT_TRUE(page.canGoOn());
    EXPECT_EQ(page.buttonText(), QStringLiteral("Continue"));
    EXPECT_TRUE(typingCard->checkMark()->isVisibleTo(&page));
}

TEST_F(OnboardingTest, TheViewHoldsItsButtonOnTheTypingPageAndThePollMovesOnByItself)
{
    typing = false;
    OnboardingView view(desktop());
    view.show();
    view.setPage(OnboardingPage::typing);
    auto* next = part<QPushButton>(view, "next");
    EXPECT_EQ(next->text(), QStringLiteral("Waiting for permissions…"));
    EXPECT_FALSE(next->isEnabled());
    // advance() is refused while permissions are missing; the page stays on typing.
    view.advance();
    EXPECT_EQ(view.page(), OnboardingPage::typing);

    // The one-second poll runs while the view is shown.
    typing = true;
    // 3000 ms leaves room for more than one tick of the one-second poll.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.page() == OnboardingPage::shortcut; }, 3000));

    // Arriving on the page with both held moves on within a tick too.
    view.setPage(OnboardingPage::typing);
    EXPECT_EQ(next->text(), QStringLiteral("Continue"));
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.page() == OnboardingPage::shortcut; }, 3000));
}

TEST_F(OnboardingTest, TypingThatCannotBeAskedForDoesNotHoldTheUser)
{
    typing = false;
    // desktop(false) leaves askTypingConsent unset, so typing cannot be asked for: the card shows
    // a note in place of its button and the page lets the user go on although typing is false,
    // without emitting bothHeld.
    TypingPage page(desktop(false));
    page.show();
    QSignalSpy held(&page, &TypingPage::bothHeld);
    page.poll();
    EXPECT_EQ(held.count(), 0);
    EXPECT_FALSE(part<PermissionCard>(page, "typing")->actionButton()->isVisibleTo(&page));
    EXPECT_TRUE(part<QLabel>(page, "typingNote")->isVisibleTo(&page));
    EXPECT_TRUE(page.canGoOn());
    EXPECT_EQ(page.buttonText(), QStringLiteral("Continue"));

    // A second view, never shown, checks that Next on the typing page then moves straight to
    // shortcut.
    OnboardingView view(desktop(false));
    view.setPage(OnboardingPage::typing);
    part<QPushButton>(view, "next")->click();
    EXPECT_EQ(view.page(), OnboardingPage::shortcut);
}

TEST_F(OnboardingTest, MicrophoneCheckListensForSpeech)
{
    struct Row {
        const char* name;
        std::optional<RecorderError> startError;
        double level;
        bool granted;
        QString note;
    };
    // A meter level of 0.8 is heard as speech and 0.1 is not; a start error ends the check with
    // the no-microphone note.
    const Row rows[] = {
        {"speech arrives", std::nullopt, 0.8, true, {}},
        {"only silence", std::nullopt, 0.1, false,
            "Nothing was heard. Check the microphone in your system's Sound settings."},
        {"no device opens", RecorderError::noInputDevice(), 0, false, noMicrophone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Reset for each row before a fresh page, because makeRecorder reads checkLevel and
        // checkStartError when it builds the check's recorder; with microphone false the card
        // starts unheld.
        microphone = false;
        checkLevel = row.level;
        checkStartError = row.startError;
        checkRecorder = nullptr;
        TypingPage page(desktop());
        page.show();
        QSignalSpy held(&page, &TypingPage::bothHeld);
        auto* card = part<PermissionCard>(page, "microphone");
        auto* note = part<QLabel>(page, "microphoneNote");
        auto* meter = part<VoiceMeter>(page, "meter");
        EXPECT_FALSE(page.microphoneHeld());
        EXPECT_FALSE(page.canGoOn());
        EXPECT_TRUE(note->isVisibleTo(&page));
        EXPECT_EQ(note->text(), noMicrophone);
        ASSERT_TRUE(card->actionButton()->isVisibleTo(&page));
        EXPECT_EQ(card->actionButton()->text(), QStringLiteral("Allow"));

        card->actionButton()->click();
        // The Allow click must have built a recorder through makeRecorder, which records it in
        // checkRecorder.
        ASSERT_NE(checkRecorder, nullptr);
        // The listening look (meter, prompt, disabled button) is checked only for rows whose
        // recorder starts.
        if (!row.startError) {
            EXPECT_TRUE(page.isCheckingMicrophone());
            EXPECT_TRUE(meter->isVisibleTo(&page));
            EXPECT_EQ(note->text(), QStringLiteral("Say a few words…"));
            EXPECT_FALSE(card->actionButton()->isEnabled());
        }
        // Up to 6000 ms for the check to finish; the 50 ms wait then processes the events posted
        // as it ends, before the results are read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isCheckingMicrophone(); }, 6000));
        QTest::qWait(50);
        // Heard, both are held (typing is), which the page announces so the view moves on.
        EXPECT_EQ(held.count() > 0, row.granted);
        EXPECT_EQ(page.canGoOn(), row.granted);
        EXPECT_FALSE(meter->isVisibleTo(&page));
        EXPECT_EQ(page.microphoneHeld(), row.granted);
        EXPECT_EQ(card->checkMark()->isVisibleTo(&page), row.granted);
        EXPECT_EQ(note->isVisibleTo(&page), !row.granted);
        if (!row.granted) {
            EXPECT_EQ(note->text(), row.note);
            EXPECT_TRUE(card->actionButton()->isEnabled());
        }
    }
}

TEST_F(OnboardingTest, ConsentChoiceTakesEffectAtOnce)
{
    // Built without a desktop; the two cards mirror the one stored dataSharingConsent flag in both
    // directions, clicks writing it and store changes redrawing the cards.
    PrivacyPage page;
    auto* keepPrivate = part<ChoiceCard>(page, "keepPrivate");
    auto* share = part<ChoiceCard>(page, "share");
    EXPECT_TRUE(keepPrivate->isChecked());
    EXPECT_FALSE(share->isChecked());
    share->click();
    EXPECT_TRUE(SharedStore::value(SharedStore::Key::dataSharingConsent));
    EXPECT_TRUE(share->isChecked());
    keepPrivate->click();
    EXPECT_FALSE(SharedStore::value(SharedStore::Key::dataSharingConsent));
    EXPECT_FALSE(share->isChecked());
    // A change made elsewhere (the Settings window) shows at once.
    SharedStore::setValue(SharedStore::Key::dataSharingConsent, true);
    EXPECT_TRUE(share->isChecked());
    EXPECT_FALSE(keepPrivate->isChecked());
}

// Finishing through the real XDG autostart entry in the test's home.
TEST_F(OnboardingTest, FinishingStoresCompletionAndWritesTheAutostartEntryOnlyWhenAsked)
{
    // One real login item is reused by both rounds; it writes the entry file in the test's home.
    AutostartLoginItem autostart;
    for (const bool startAtLogin : {false, true}) {
        SCOPED_TRACE(startAtLogin);
        // The completion flag and entry file are cleared each round so that neither a prior test
        // nor the previous round can satisfy the checks below.
        SharedStore::remove(SharedStore::Key::onboardingComplete);
        QFile::remove(AutostartLoginItem::entryPath());
        OnboardingWindowController controller(desktop(true, &autostart));
        QSignalSpy closed(&controller, &OnboardingWindowController::closed);
        controller.showWindow();
        OnboardingView& view = controller.view();
        auto* startSwitch = part<QCheckBox>(*view.pageView(OnboardingPage::shortcut), "startAtLogin");
        // The switch starts checked, so only the false round changes it before finishing.
        EXPECT_TRUE(startSwitch->isChecked());
        view.setPage(OnboardingPage::shortcut);
        startSwitch->setChecked(startAtLogin);
        part<QPushButton>(view, "next")->click();

        EXPECT_TRUE(SharedStore::value(SharedStore::Key::onboardingComplete));
        EXPECT_FALSE(controller.window().isVisible());
        // At least one closed signal is required; more than one is tolerated.
        EXPECT_GE(closed.count(), 1);
        EXPECT_EQ(QFile::exists(AutostartLoginItem::entryPath()), startAtLogin);
        if (startAtLogin) {
            EXPECT_EQ(autostart.status(), LoginItem::Status::enabled);
        }
    }
}

TEST_F(OnboardingTest, AnAutostartThatCannotBeWrittenDoesNotStopTheFinish)
{
    FakeLoginItem autostart;
    // The fake login item reports a write failure; finishing must still store completion and
    // close, and nothing is registered.
    autostart.failure = LoginItemError {LoginItemError::Kind::writeFailed, QStringLiteral("/nowhere"), {}};
    OnboardingWindowController controller(desktop(true, &autostart));
    QSignalSpy closed(&controller, &OnboardingWindowController::closed);
    controller.showWindow();
    controller.view().setPage(OnboardingPage::shortcut);
    part<QPushButton>(controller.view(), "next")->click();
    EXPECT_TRUE(SharedStore::value(SharedStore::Key::onboardingComplete));
    EXPECT_GE(closed.count(), 1);
    EXPECT_FALSE(autostart.registered);
}

TEST_F(OnboardingTest, ClosingEarlyLeavesSetupUnfinished)
{
    FakeLoginItem autostart;
    OnboardingWindowController controller(desktop(true, &autostart));
    QSignalSpy closed(&controller, &OnboardingWindowController::closed);
    controller.showWindow();
    controller.view().setPage(OnboardingPage::shortcut);
    // Closing the window rather than pressing Next must emit closed exactly once and store no
    // completion.
    controller.window().close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(SharedStore::value(SharedStore::Key::onboardingComplete));
    EXPECT_FALSE(autostart.registered);
}

TEST_F(OnboardingTest, LanguageButtonRelabelsEveryText)
{
    OnboardingView view(desktop());
    view.show();
    view.setPage(OnboardingPage::typing);
    // Keyed by widget pointer so each widget's English text is later compared with the same
    // widget's Amharic text; widgets with empty text are left out.
    const auto texts = [&] {
        std::map<const QObject*, QString> all;
        for (const QLabel* label : view.findChildren<QLabel*>())
            if (!label->text().isEmpty())
                all[label] = label->text();
        for (const QAbstractButton* button : view.findChildren<QAbstractButton*>())
            if (!button->text().isEmpty())
                all[button] = button->text();
        return all;
    };
    const auto english = texts();
    auto* language = part<QPushButton>(view, "language");
    auto* next = part<QPushButton>(view, "next");
    // The language button names the language a click switches to, so it shows the other one.
    EXPECT_EQ(language->text(), QStringLiteral("አማርኛ"));
    language->click();
    EXPECT_EQ(SharedStore::value(SharedStore::Key::uiLanguage), QStringLiteral("am"));
    EXPECT_EQ(language->text(), QStringLiteral("English"));
    EXPECT_EQ(next->text(), QStringLiteral("ቀጥል"));
    EXPECT_EQ(part<QLabel>(*view.pageView(OnboardingPage::shortcut), "title")->text(), QStringLiteral("ዝግጁ ነዎት"));
    // The view is on the typing page, index 3, so the dots name step 4 of 5.
    EXPECT_EQ(view.findChild<ProgressDots*>()->accessibleName(), QStringLiteral("ደረጃ 4 ከ5"));
    const auto amharic = texts();
    // Only the product name, the shortcut and the step numbers read the same in both.
    const std::set<QString> same = {QStringLiteral("Meravox"), QStringLiteral("Ctrl+Alt+Space"), QStringLiteral("1"),
        QStringLiteral("2"), QStringLiteral("3")};
    int compared = 0;
    for (const auto& [widget, text] : english) {
        if (same.count(text))
            continue;
        ++compared;
        // at() throws for a widget whose text became empty, which also fails the test.
        EXPECT_NE(amharic.at(widget), text) << text.toStdString();
    }
    // More than 30 compared texts shows the sweep covered the whole view and not just a few
    // widgets.
    EXPECT_GT(compared, 30);

    // Any stored value other than "en" shows Amharic, and the button then switches to English.
    SharedStore::setValue(SharedStore::Key::uiLanguage, QStringLiteral("fr"));
    // refresh() rereads the stored value, which is neither "en" nor "am".
    InterfaceLanguage::instance().refresh();
    language->click();
    EXPECT_EQ(SharedStore::value(SharedStore::Key::uiLanguage), QStringLiteral("en"));
    EXPECT_EQ(next->text(), QStringLiteral("Continue"));
}
