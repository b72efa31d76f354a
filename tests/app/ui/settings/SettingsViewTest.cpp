/*
 * Tests for the settings page and its sections. Each test makes a session, builds a SettingsView
 * and shows it, with an UpdateService only when built with updates enabled. It then drives a
 * section's widgets and checks the results against SharedStore, the fixture's fake login item,
 * shortcut and paster, and its recorded quota probes and consent reports. Most checks go through
 * accessors the view and sections expose for each widget.
 */
#include "app/ui/settings/SettingsView.h"
#include "SettingsFixture.h"
#include "app/shell/PlatformLoader.h"
#include "app/ui/VoiceMeter.h"
#include "app/ui/popover/Chip.h"
#include "app/ui/popover/LanguageChips.h"
#include "app/ui/settings/AccuracySection.h"
#include "app/ui/settings/DictionarySection.h"
#include "app/ui/settings/FlowChips.h"
#include "app/ui/settings/GeneralSection.h"
#include "app/ui/settings/LanguageSection.h"
#include "app/ui/settings/LocalModelRow.h"
#include "app/ui/settings/MicrophoneSection.h"
#include "app/ui/settings/PermissionsSection.h"
#include "app/ui/settings/PlanSection.h"
#include "app/ui/settings/PrivacySection.h"
#include "app/ui/settings/SettingsSwitch.h"
#include "app/ui/settings/ShortcutSection.h"
#include "app/ui/settings/ToggleRow.h"
#include "app/ui/shortcut/ShortcutRecorder.h"
#include "kit/store/QuotaSnapshot.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SharedStore.h"
#include "kit/store/UserWords.h"
#if MERAVOX_UPDATES_ENABLED
#include "app/ui/settings/UpdatesSection.h"
#include "app/updates/UpdateService.h"
#endif

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <functional>
#include <vector>

namespace {

// Collects the titles of the page's sections in the order the view lists them.
QStringList sectionTitles(const SettingsView& view)
{
    QStringList titles;
    for (const SettingsSection* section : view.sections())
        titles << section->title();
    return titles;
}

} // namespace

TEST_F(SettingsTest, PlanShowsTheTierItsMinutesAndTurnsRedWhenOut)
{
    makeSession();
    struct Case {
        std::optional<QString> tier;
        std::optional<qint64> remaining;
        const char* name;
        const char* line; // empty: no line
        bool red;
        const char* description;
    };
    // Minutes are floored, so 119 seconds shows as 1 minute. An overrun of -30 shows as 0 and
    // turns red. Unlimited, with no remaining figure, shows no line. An unknown tier shows as not
    // yet known.
    const Case cases[] = {
        {QStringLiteral("free"), 119, "Free", "1 min left today", false,
            "3 minutes a day. Create an account to get 7 minutes a day."},
        // A dictation may overrun the balance by a few seconds: still 0, not −0 or −1.
        {QStringLiteral("free"), -30, "Free", "0 min left today", true,
            "3 minutes a day. Create an account to get 7 minutes a day."},
        {QStringLiteral("account"), 420, "Account", "7 min left today", false, "7 minutes a day."},
        {QStringLiteral("pro"), 3600, "Pro", "60 min left today", false, "All features unlocked."},
        {QStringLiteral("unlimited"), std::nullopt, "Unlimited", "", false, "All features unlocked."},
        {QStringLiteral("mystery"), 60, "Not yet known", "1 min left today", false,
            "Shows up after your first dictation."},
    };
    // Each case builds its own view, and each view's appearance asks for a quota probe. That is
    // why the probe count must reach at least the number of cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored remaining seconds are cleared first, so that a case passing no remaining
        // figure does not inherit the previous case's value.
        SharedStore::remove(SharedStore::Key::quotaRemainingSeconds);
        QuotaSnapshot::merge(c.tier, 600, c.remaining, true, 0);
        SettingsView view(*state, nullptr);
        view.resize(700, 900);
        view.show();
        const PlanSection& plan = *view.plan();
        EXPECT_EQ(plan.planName(), QString::fromUtf8(c.name));
        EXPECT_EQ(plan.remainingLine(), QString::fromUtf8(c.line));
        EXPECT_EQ(plan.remainingShownAsOut(), c.red);
        EXPECT_EQ(plan.description(), QString::fromUtf8(c.description));
    }
    // Appearing asks the backend for fresh figures.
    EXPECT_GE(quotaProbes, int(std::size(cases)));
}

TEST_F(SettingsTest, SectionsComeInOrderAndTheLanguageSwitchRelabelsTheWholePage)
{
    makeSession();
    // This is the expected order of the section titles. Updates comes just before About only when
    // updates are compiled in.
    QStringList english {QStringLiteral("Plan"), QStringLiteral("General"), QStringLiteral("Language"),
        QStringLiteral("Accuracy"), QStringLiteral("Personal dictionary"), QStringLiteral("Shortcut"),
        QStringLiteral("Microphone"), QStringLiteral("Permissions"), QStringLiteral("Privacy")};
#if MERAVOX_UPDATES_ENABLED
    UpdateService updates {UpdateService::Options {}};
    SettingsView view(*state, &updates);
    english << QStringLiteral("Updates");
#else
    SettingsView view(*state, nullptr);
#endif
    english << QStringLiteral("About");
    view.show();
    EXPECT_EQ(sectionTitles(view), english);
    EXPECT_EQ(view.accuracy()->autoCopy()->titleText(), QStringLiteral("Auto-copy"));

    // The Amharic chip stores "am" as the interface language, and every section title must change.
    // The loop below checks that none is still in English.
    view.language()->amharicChip()->click();
    EXPECT_EQ(SharedStore::value(SharedStore::Key::uiLanguage), QStringLiteral("am"));
    EXPECT_TRUE(view.language()->amharicChip()->isChecked());
    const QStringList amharic = sectionTitles(view);
    for (qsizetype i = 0; i < english.size(); ++i)
        EXPECT_NE(amharic[i], english[i]) << english[i].toStdString();
    EXPECT_EQ(amharic[0], QStringLiteral("ዕቅድ"));
    EXPECT_EQ(view.accuracy()->autoCopy()->titleText(), QStringLiteral("በራስ-ሰር ቅዳ"));
    EXPECT_EQ(view.language()->fastEnglishFirst()->titleText(), QStringLiteral("እንግሊዝኛን በዚህ ኮምፒውተር ላይ በፍጥነት"));

    // Switching back stores "en" and restores the exact English titles.
    view.language()->englishChip()->click();
    EXPECT_EQ(SharedStore::value(SharedStore::Key::uiLanguage), QStringLiteral("en"));
    EXPECT_EQ(sectionTitles(view), english);
}

TEST_F(SettingsTest, SwitchesWriteTheirSettingsAndFollowChangesMadeElsewhere)
{
    makeSession();
#if MERAVOX_UPDATES_ENABLED
    UpdateService updates {UpdateService::Options {}};
    SettingsView view(*state, &updates);
#else
    SettingsView view(*state, nullptr);
#endif
    view.show();

    struct Case {
        const char* name;
        ToggleRow* row;
        std::function<bool()> read;
        std::function<void(bool)> writeElsewhere;
    };
    std::vector<Case> cases {
        {"auto-copy", view.accuracy()->autoCopy(), [&] { return SharedStore::autoCopy(); },
            [&](bool on) { SharedStore::setValue(SharedStore::Key::autoCopy, on); }},
        {"punctuation", view.accuracy()->addPunctuation(),
            [&] { return SharedStore::value(SharedStore::Key::useCorrection); },
            [&](bool on) { SharedStore::setValue(SharedStore::Key::useCorrection, on); }},
        {"sharing", view.privacy()->sharing(), [&] { return SharedStore::value(SharedStore::Key::dataSharingConsent); },
            [&](bool on) { SharedStore::setValue(SharedStore::Key::dataSharingConsent, on); }},
        {"fast English", view.language()->fastEnglishFirst(),
            [&] { return SharedStore::value(SharedStore::Key::fastEnglishFirst); },
            [&](bool on) { SharedStore::setValue(SharedStore::Key::fastEnglishFirst, on); }},
    };
#if MERAVOX_UPDATES_ENABLED
    cases.push_back(
        {"automatic update check", view.updates()->automatic(), [&] { return updates.automaticallyChecksForUpdates(); },
            [&](bool on) { updates.setAutomaticallyChecksForUpdates(on); }});
#endif
    // For each switch, the row first matches the stored value. A click flips both the row and the
    // store, and a write elsewhere of the old value must bring the row back. The wait is there
    // because the update may arrive later. The sharing switch starts off, so the backend receives
    // true from the click and then false from the other write.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool before = c.read();
        EXPECT_EQ(c.row->isOn(), before);
        c.row->toggle()->click();
        EXPECT_EQ(c.read(), !before);
        EXPECT_EQ(c.row->isOn(), !before);
        c.writeElsewhere(before);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.row->isOn() == before; }, 2000));
    }
    // Each change of the sharing choice reached the backend: the user's, then the one made elsewhere.
    EXPECT_EQ(consentReports, (QList<bool> {true, false}));
}

TEST_F(SettingsTest, DictationLanguageShowsWhatItMeansAndTheEnglishOnlyNotice)
{
    makeSession();
    SettingsView view(*state, nullptr);
    view.show();
    LanguageSection& language = *view.language();
    const QList<Chip*>& chips = language.dictationChips()->chips();
    ASSERT_EQ(chips.size(), 3);

    // Chips are in order amharic, amharicEnglish and english. Amharic alone hides the model row,
    // the fast-English switch and the English-only notice.
    chips[0]->click();
    EXPECT_EQ(SharedStore::dictationLanguage(), DictationLanguage::amharic);
    EXPECT_EQ(language.dictationDescription(), QStringLiteral("English words are written in Ge'ez script."));
    EXPECT_TRUE(language.modelRow()->isHidden());
    EXPECT_TRUE(language.fastEnglishFirst()->isHidden());
    EXPECT_TRUE(language.englishOnlyNotice()->isHidden());

    // English alone shows the model row and the English-only notice, and hides the fast-English
    // switch.
    chips[2]->click();
    EXPECT_EQ(language.dictationDescription(),
        QStringLiteral("Runs on this computer — instant, offline, and it doesn't count against your daily minutes."));
    EXPECT_FALSE(language.modelRow()->isHidden());
    EXPECT_TRUE(language.fastEnglishFirst()->isHidden());
    EXPECT_FALSE(language.englishOnlyNotice()->isHidden());

    // The notice's button switches to mixed, which brings the fast-English switch back and hides
    // the notice.
    language.switchToMixedButton()->click();
    EXPECT_EQ(SharedStore::dictationLanguage(), DictationLanguage::amharicEnglish);
    EXPECT_EQ(
        language.dictationDescription(), QStringLiteral("Detects both. Genuinely English words stay in Latin script."));
    EXPECT_FALSE(language.fastEnglishFirst()->isHidden());
    EXPECT_TRUE(language.englishOnlyNotice()->isHidden());
}

TEST_F(SettingsTest, DictionaryAddsTrimmedNewWordsRemovesChipsAndResetsKeptSpellings)
{
    makeSession();
    SettingsView view(*state, nullptr);
    view.show();
    DictionarySection& dictionary = *view.dictionary();
    EXPECT_TRUE(dictionary.emptyShown());
    EXPECT_TRUE(dictionary.keptLine().isEmpty());

    // Return in the field and the Add button both add the word.
    dictionary.wordField()->setText(QStringLiteral("አበበ"));
    QTest::keyClick(dictionary.wordField(), Qt::Key_Return);
    dictionary.wordField()->setText(QStringLiteral("Tamsel"));
    dictionary.addButton()->click();
    EXPECT_EQ(UserWords::load().dictionary, (QStringList {QStringLiteral("አበበ"), QStringLiteral("Tamsel")}));
    EXPECT_FALSE(dictionary.emptyShown());
    EXPECT_EQ(dictionary.chips()->items(), UserWords::load().dictionary);

    // Already there once trimmed, and blank: nothing changes, the field empties either way.
    for (const QString& typed : {QStringLiteral("  አበበ \n"), QStringLiteral("   ")}) {
        // A word equal to an existing one after trimming, and a blank entry, add nothing, but the
        // field is emptied in both cases.
        dictionary.wordField()->setText(typed);
        dictionary.addButton()->click();
        EXPECT_TRUE(dictionary.wordField()->text().isEmpty());
        EXPECT_EQ(UserWords::load().dictionary.size(), 2);
    }

    // Removing a chip removes every entry equal to it (a list written elsewhere may repeat one).
    SharedStore::setValue(
        SharedStore::Key::dictionary, {QStringLiteral("አበበ"), QStringLiteral("Tamsel"), QStringLiteral("አበበ")});
    // The chips update after the store change is announced, so the test waits for all three
    // entries.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dictionary.chips()->items().size() == 3; }, 2000));
    // Removing the first chip removes both copies of the repeated word, leaving only Tamsel.
    dictionary.chips()->removeButton(0)->click();
    EXPECT_EQ(UserWords::load().dictionary, QStringList {QStringLiteral("Tamsel")});
    dictionary.chips()->removeButton(0)->click();
    EXPECT_TRUE(UserWords::load().dictionary.isEmpty());
    EXPECT_TRUE(dictionary.emptyShown());

    UserWords::keepSpelling(QStringLiteral("መፅሀፍ"));
    UserWords::keepSpelling(QStringLiteral("ሰሊም"));
    // Kept spellings are not followed live, so refresh() re-reads them before the count line is
    // checked.
    view.refresh();
    EXPECT_EQ(dictionary.keptLine(), QStringLiteral("Kept spellings: 2"));
    dictionary.resetButton()->click();
    EXPECT_TRUE(UserWords::load().keptSpellings.isEmpty());
    EXPECT_TRUE(dictionary.keptLine().isEmpty());
}

TEST_F(SettingsTest, StartAtLoginFollowsTheEntryAndShowsWhyItCouldNotChange)
{
    makeSession();
    SettingsView view(*state, nullptr);
    view.show();
    GeneralSection& general = *view.general();
    EXPECT_FALSE(general.startAtLogin()->isOn());
    // Turning the switch on registers the login entry with the fake.
    general.startAtLogin()->toggle()->click();
    EXPECT_TRUE(fakes.loginItem->registered);
    EXPECT_TRUE(general.startAtLogin()->isOn());
    EXPECT_TRUE(general.failure().isEmpty());

    fakes.loginItem->failure = LoginItemError {
        LoginItemError::Kind::removeFailed, QStringLiteral("/x/meravox.desktop"), QStringLiteral("busy")};
    // The fake fails the removal, so the switch stays on and the failure text names the path and
    // the reason given.
    general.startAtLogin()->toggle()->click();
    // Still on, as the entry still is, with the reason.
    EXPECT_TRUE(general.startAtLogin()->isOn());
    EXPECT_EQ(general.failure(),
        QStringLiteral("Start at login couldn't be turned off: /x/meravox.desktop can't be removed (busy)."));

    // The entry changed outside Meravox: the switch shows it when the page is shown again.
    fakes.loginItem->failure.reset();
    fakes.loginItem->registered = false;
    // Hiding and showing the page makes the switch re-read the entry, which was unregistered
    // outside the page.
    view.hide();
    view.show();
    EXPECT_FALSE(general.startAtLogin()->isOn());
}

TEST_F(SettingsTest, ShortcutSectionRecordsOrExplainsTheToggleCommand)
{
    makeSession();
    SettingsView view(*state, nullptr);
    view.show();
    ShortcutSection& shortcut = *view.shortcut();
    EXPECT_FALSE(shortcut.recorder()->isHidden());
    EXPECT_TRUE(shortcut.toggleHelp()->isHidden());
    // The recorder is bound to the session's shortcut: a refused chord comes back.
    fakes.globalShortcut->taken << QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_M);
    // The chord is marked as taken by the fake shortcut, so recording it is refused. The recorder
    // keeps the default chord and shows a message.
    shortcut.recorder()->startRecording();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::sendEvent(shortcut.recorder()->button(), &press);
    EXPECT_EQ(shortcut.recorder()->chord(), GlobalShortcut::defaultShortcut());
    EXPECT_FALSE(shortcut.recorder()->message().isEmpty());
}

TEST_F(SettingsTest, WithoutAGlobalGrabTheShortcutSectionOffersTheCommand)
{
    // A desktop with no global grab (the null platform's shortcut).
    platform = PlatformLoader::loadNull();
    // Here the session is built by hand over the null platform, which has no global grab, instead
    // of through makeSession.
    AppState::Collaborators c;
    c.platform = platform.get();
    c.recorder = std::make_unique<FakeRecorder>();
    c.history = std::make_unique<TranscriptionHistory>();
    c.observeWake = false;
    c.relaunch = [] { return false; };
    state = std::make_unique<AppState>(std::move(c));
    SettingsView view(*state, nullptr);
    view.show();
    ShortcutSection& shortcut = *view.shortcut();
    EXPECT_TRUE(shortcut.recorder()->isHidden());
    EXPECT_FALSE(shortcut.toggleHelp()->isHidden());
    // Without a grab, the section hides the recorder, shows the command's help, and copies the
    // command text to the clipboard.
    shortcut.copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("meravox --toggle"));
}

TEST_F(SettingsTest, PermissionsSayWhetherMeravoxCanTypeAndOpenSetupAgain)
{
    makeSession();
    SettingsView view(*state, nullptr);
    QSignalSpy setup(&view, &SettingsView::setupRequested);
    view.show();
    PermissionsSection& permissions = *view.permissions();
    EXPECT_TRUE(permissions.autoPasteAllowed());
    EXPECT_TRUE(permissions.autoPasteText().isEmpty());
    EXPECT_FALSE(permissions.microphoneText().isEmpty());

    // With the fake paster refused, refresh() makes the section report that it cannot type, and
    // its text mentions Ctrl+V.
    fakes.paster->allowed = false;
    view.refresh();
    EXPECT_FALSE(permissions.autoPasteAllowed());
    EXPECT_TRUE(permissions.autoPasteText().contains(QStringLiteral("Ctrl+V")));

    permissions.setupButton()->click();
    EXPECT_EQ(setup.size(), 1);
}

TEST_F(SettingsTest, MicrophoneTestRecordsThreeSecondsWithTheMeterAndSaysWhetherSoundCame)
{
    makeSession();
    SettingsView view(*state, nullptr);
    MicrophoneSection& microphone = *view.microphone();
    FakeRecorder* testRecorder = nullptr;
    // The factory keeps a pointer to the newest recorder it made, so the test drives whichever
    // recorder the current test run uses.
    microphone.setRecorderFactory([&] {
        auto recorder = std::make_unique<FakeRecorder>();
        testRecorder = recorder.get();
        return recorder;
    });
    view.show();
    EXPECT_EQ(microphone.deviceList()->itemText(0), QStringLiteral("System default"));

    struct Case {
        double level;
        const char* outcome;
    };
    const Case cases[] = {
        {0.6, "The microphone works."},
        {0.0, "No sound came through. Check the microphone."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        microphone.testButton()->click();
        ASSERT_TRUE(microphone.isTesting());
        ASSERT_NE(testRecorder, nullptr);
        EXPECT_TRUE(testRecorder->capturing);
        EXPECT_FALSE(microphone.meter()->isHidden());
        EXPECT_EQ(microphone.testText(), QStringLiteral("Testing… speak now."));
        testRecorder->meterLevel = c.level;
        // Three seconds have passed.
        testRecorder->started = QDateTime::currentDateTime().addMSecs(-MicrophoneSection::testMilliseconds);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !microphone.isTesting(); }, 2000));
        EXPECT_TRUE(microphone.meter()->isHidden());
        EXPECT_EQ(microphone.testText(), QString::fromUtf8(c.outcome));
    }

    // A dictation takes the microphone: a running test gives way, and none starts meanwhile.
    microphone.testButton()->click();
    ASSERT_TRUE(microphone.isTesting());
    // Starting a dictation stops the running test and disables the test button until the dictation
    // is discarded.
    state->start(false);
    ASSERT_TRUE(state->isRecording());
    EXPECT_FALSE(microphone.isTesting());
    EXPECT_FALSE(microphone.testButton()->isEnabled());
    state->discard();
    EXPECT_TRUE(microphone.testButton()->isEnabled());

    // A microphone that cannot start says why.
    microphone.setRecorderFactory([] {
        auto recorder = std::make_unique<FakeRecorder>();
        recorder->startError = RecorderError::noInputDevice();
        return recorder;
    });
    // When the recorder fails to start, no test runs and the text is the start error's own
    // description.
    microphone.testButton()->click();
    EXPECT_FALSE(microphone.isTesting());
    EXPECT_EQ(microphone.testText(), RecorderError::noInputDevice().description());
}
