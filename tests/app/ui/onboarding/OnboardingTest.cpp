#include "OnboardingFixture.h"
#include "TestHome.h"

#include "app/platform/AutostartLoginItem.h"
#include "app/ui/VoiceMeter.h"
#include "app/ui/onboarding/ChoiceCard.h"
#include "app/ui/onboarding/OnboardingWindowController.h"
#include "app/ui/onboarding/PermissionCard.h"
#include "app/ui/onboarding/ProgressDots.h"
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

bool shown(QWidget* widget)
{
    return widget->isVisibleTo(widget->window());
}

} // namespace

TEST_F(OnboardingTest, PagesInOrderWithTheirTitlesAndButton)
{
    OnboardingView view(*state, desktop());
    view.show();
    struct Row {
        QString title;
        QString button;
        QString caption;
    };
    const Row rows[] = {
        {"Meravox", "Get started", ""},
        {"How it works", "Continue", ""},
        {"Your recordings", "Continue", ""},
        {"Two permissions", "Continue", "This continues on its own once both are granted."},
        {"You're all set", "Start dictating", ""},
    };
    const int captionHeight = view.captionLabel()->height();
    for (int page = 0; page < OnboardingView::pageCount; ++page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(view.page(), page);
        EXPECT_EQ(view.pageTitle(page)->text(), rows[page].title);
        EXPECT_TRUE(shown(view.pageTitle(page)));
        EXPECT_EQ(view.bottomButton()->text(), rows[page].button);
        EXPECT_TRUE(view.bottomButton()->isEnabled());
        EXPECT_EQ(view.captionLabel()->text(), rows[page].caption);
        // The caption's line keeps its height on every page.
        EXPECT_EQ(view.captionLabel()->height(), captionHeight);
        EXPECT_EQ(shown(view.backButton()), page > 0);
        EXPECT_EQ(view.progressDots()->accessibleName(), QStringLiteral("Step %1 of 5").arg(page + 1));
        if (page < OnboardingView::lastPage)
            view.bottomButton()->click();
    }
    EXPECT_EQ(view.stepTitle(0)->text(), QStringLiteral("Press Ctrl+Alt+Space"));
    EXPECT_EQ(view.stepLine(0)->text(),
        QStringLiteral("In any app — Firefox, Slack, LibreOffice. Meravox stays in the system tray."));
    EXPECT_EQ(view.stepTitle(2)->text(), QStringLiteral("Press Ctrl+Alt+Space again"));
    // The last page records the shortcut; a new chord reaches the session's grab at once.
    ASSERT_TRUE(shown(view.shortcutRecorder()));
    EXPECT_EQ(view.shortcutRecorder()->chord(), QKeySequence(QStringLiteral("Ctrl+Alt+Space")));
    emit view.shortcutRecorder()->shortcutChanged(QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    EXPECT_EQ(fakes.globalShortcut->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+D")));

    for (int page = OnboardingView::lastPage; page > 0; --page) {
        view.backButton()->click();
        EXPECT_EQ(view.page(), page - 1);
    }
}

TEST_F(OnboardingTest, PermissionsPageWaitsThenThePollMovesOnByItself)
{
    typing = false;
    OnboardingView view(*state, desktop());
    view.show();
    view.setPage(OnboardingView::permissionsPage);
    EXPECT_EQ(view.bottomButton()->text(), QStringLiteral("Waiting for permissions…"));
    EXPECT_FALSE(view.bottomButton()->isEnabled());
    EXPECT_TRUE(view.microphoneCard()->checkMark()->isVisibleTo(&view));
    EXPECT_FALSE(view.microphoneCard()->actionButton()->isVisibleTo(&view));
    EXPECT_TRUE(view.typingCard()->actionButton()->isVisibleTo(&view));
    EXPECT_EQ(view.typingCard()->actionButton()->text(), QStringLiteral("Open Settings"));
    view.typingCard()->actionButton()->click();
    EXPECT_EQ(consentRequests, 1);
    view.bottomButton()->click();
    EXPECT_EQ(view.page(), OnboardingView::permissionsPage);

    // The user allows typing elsewhere; the next tick of the one-second poll notices.
    typing = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.page() == OnboardingView::lastPage; }, 3000));

    // Arriving on the page with both held moves on within a tick too.
    view.setPage(OnboardingView::permissionsPage);
    EXPECT_EQ(view.bottomButton()->text(), QStringLiteral("Continue"));
    EXPECT_TRUE(view.typingCard()->checkMark()->isVisibleTo(&view));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.page() == OnboardingView::lastPage; }, 3000));
}

TEST_F(OnboardingTest, TypingThatCannotBeAskedForDoesNotHoldTheUser)
{
    typing = false;
    OnboardingView view(*state, desktop(false));
    view.setPage(OnboardingView::permissionsPage);
    view.pollPermissions();
    EXPECT_EQ(view.page(), OnboardingView::permissionsPage);
    EXPECT_FALSE(view.typingCard()->actionButton()->isVisibleTo(&view));
    EXPECT_TRUE(view.typingNote()->isVisibleTo(&view));
    EXPECT_TRUE(view.bottomButton()->isEnabled());
    EXPECT_EQ(view.bottomButton()->text(), QStringLiteral("Continue"));
    view.bottomButton()->click();
    EXPECT_EQ(view.page(), OnboardingView::lastPage);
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
    const Row rows[] = {
        {"speech arrives", std::nullopt, 0.8, true, {}},
        {"only silence", std::nullopt, 0.1, false,
            "Nothing was heard. Check the microphone in your system's Sound settings."},
        {"no device opens", RecorderError::noInputDevice(), 0, false,
            "No microphone was found. Connect one or choose it in your system's Sound settings."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        microphone = false;
        checkLevel = row.level;
        checkStartError = row.startError;
        checkRecorder = nullptr;
        OnboardingView view(*state, desktop());
        view.show();
        view.setPage(OnboardingView::permissionsPage);
        EXPECT_FALSE(view.micGranted());
        EXPECT_TRUE(view.microphoneNote()->isVisibleTo(&view));
        EXPECT_EQ(view.microphoneNote()->text(),
            QStringLiteral("No microphone was found. Connect one or choose it in your system's Sound settings."));
        ASSERT_TRUE(view.microphoneCard()->actionButton()->isVisibleTo(&view));
        EXPECT_EQ(view.microphoneCard()->actionButton()->text(), QStringLiteral("Allow"));

        view.microphoneCard()->actionButton()->click();
        ASSERT_NE(checkRecorder, nullptr);
        if (!row.startError) {
            EXPECT_TRUE(view.isCheckingMicrophone());
            EXPECT_TRUE(view.microphoneMeter()->isVisibleTo(&view));
            EXPECT_FALSE(view.microphoneCard()->actionButton()->isEnabled());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isCheckingMicrophone(); }, 6000));
        QTest::qWait(50);
        // Heard, the page moves on (typing is held), so visibility is read on the page itself.
        EXPECT_EQ(view.page(), row.granted ? OnboardingView::lastPage : OnboardingView::permissionsPage);
        EXPECT_TRUE(view.microphoneMeter()->isHidden());
        EXPECT_EQ(view.micGranted(), row.granted);
        EXPECT_EQ(!view.microphoneCard()->checkMark()->isHidden(), row.granted);
        EXPECT_EQ(!view.microphoneNote()->isHidden(), !row.granted);
        if (!row.granted) {
            EXPECT_EQ(view.microphoneNote()->text(), row.note);
        }
    }
}

TEST_F(OnboardingTest, ConsentChoiceTakesEffectAtOnce)
{
    OnboardingView view(*state, desktop());
    view.setPage(2);
    EXPECT_TRUE(view.privateChoice()->isChecked());
    EXPECT_FALSE(view.shareChoice()->isChecked());
    view.shareChoice()->click();
    EXPECT_TRUE(SharedStore::value(SharedStore::Key::dataSharingConsent));
    EXPECT_TRUE(view.shareChoice()->isChecked());
    view.privateChoice()->click();
    EXPECT_FALSE(SharedStore::value(SharedStore::Key::dataSharingConsent));
    EXPECT_FALSE(view.shareChoice()->isChecked());
}

// Finishing through the real XDG autostart entry in the test's home.
TEST_F(OnboardingTest, FinishingStoresCompletionAndWritesTheAutostartEntryOnlyWhenAsked)
{
    AutostartLoginItem autostart;
    for (const bool startAtLogin : {false, true}) {
        SCOPED_TRACE(startAtLogin);
        SharedStore::remove(SharedStore::Key::onboardingComplete);
        QFile::remove(AutostartLoginItem::entryPath());
        OnboardingWindowController controller(*state, desktop(true, &autostart));
        QSignalSpy closed(&controller, &OnboardingWindowController::closed);
        controller.showWindow();
        OnboardingView& view = controller.view();
        EXPECT_TRUE(view.startAtLogin());
        view.setPage(OnboardingView::lastPage);
        view.startAtLoginSwitch()->setChecked(startAtLogin);
        view.bottomButton()->click();

        EXPECT_TRUE(SharedStore::value(SharedStore::Key::onboardingComplete));
        EXPECT_FALSE(controller.window().isVisible());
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
    autostart.failure = LoginItemError {LoginItemError::Kind::writeFailed, QStringLiteral("/nowhere"), {}};
    OnboardingWindowController controller(*state, desktop(true, &autostart));
    QSignalSpy closed(&controller, &OnboardingWindowController::closed);
    controller.showWindow();
    controller.view().setPage(OnboardingView::lastPage);
    controller.view().bottomButton()->click();
    EXPECT_TRUE(SharedStore::value(SharedStore::Key::onboardingComplete));
    EXPECT_GE(closed.count(), 1);
    EXPECT_FALSE(autostart.registered);
}

TEST_F(OnboardingTest, ClosingEarlyLeavesSetupUnfinished)
{
    FakeLoginItem autostart;
    OnboardingWindowController controller(*state, desktop(true, &autostart));
    QSignalSpy closed(&controller, &OnboardingWindowController::closed);
    controller.showWindow();
    controller.view().setPage(OnboardingView::lastPage);
    controller.window().close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(SharedStore::value(SharedStore::Key::onboardingComplete));
    EXPECT_FALSE(autostart.registered);
}

TEST_F(OnboardingTest, LanguageButtonRelabelsEveryText)
{
    OnboardingView view(*state, desktop());
    view.show();
    view.setPage(OnboardingView::permissionsPage);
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
    EXPECT_EQ(view.languageButton()->text(), QStringLiteral("አማርኛ"));
    view.languageButton()->click();
    EXPECT_EQ(SharedStore::value(SharedStore::Key::uiLanguage), QStringLiteral("am"));
    EXPECT_EQ(view.languageButton()->text(), QStringLiteral("English"));
    EXPECT_EQ(view.bottomButton()->text(), QStringLiteral("ቀጥል"));
    EXPECT_EQ(view.pageTitle(4)->text(), QStringLiteral("ዝግጁ ነዎት"));
    EXPECT_EQ(view.progressDots()->accessibleName(), QStringLiteral("ደረጃ 4 ከ5"));
    const auto amharic = texts();
    // Only the product name, the shortcut and the step numbers read the same in both.
    const std::set<QString> same = {QStringLiteral("Meravox"), QStringLiteral("Ctrl+Alt+Space"), QStringLiteral("1"),
        QStringLiteral("2"), QStringLiteral("3")};
    int compared = 0;
    for (const auto& [widget, text] : english) {
        if (same.count(text))
            continue;
        ++compared;
        EXPECT_NE(amharic.at(widget), text) << text.toStdString();
    }
    EXPECT_GT(compared, 30);

    // Any stored value other than "en" shows Amharic, and the button then switches to English.
    SharedStore::setValue(SharedStore::Key::uiLanguage, QStringLiteral("fr"));
    InterfaceLanguage::instance().refresh();
    view.languageButton()->click();
    EXPECT_EQ(SharedStore::value(SharedStore::Key::uiLanguage), QStringLiteral("en"));
    EXPECT_EQ(view.bottomButton()->text(), QStringLiteral("Continue"));
}
