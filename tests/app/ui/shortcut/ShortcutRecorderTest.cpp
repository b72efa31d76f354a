/*
 * Drives ShortcutRecorder with synthetic key events sent straight to its button. Most cases
 * connect it to a FakeGlobalShortcut through bindShortcutRecorder. The recorder only reports the
 * chord it recorded; the shortcut tries the grab and writes the chord to SharedStore, and the
 * recorder then shows the stored chord and any refusal. The tests cover chords that are accepted,
 * chords that are invalid or cancelled, chords refused because they are taken, modifier-only
 * presses, and refusal messages that follow the interface language. Each test sets English first,
 * because the expected texts are English.
 */
#include "app/ui/shortcut/ShortcutRecorder.h"
#include "app/ui/shortcut/ShortcutRecorderBinding.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SettingsNotifier.h"
#include "kit/store/SharedStore.h"
#include "platform/FakeGlobalShortcut.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Refresh is called after the store write so that InterfaceLanguage picks up the new code and
// translated texts change.
void useLanguage(const char* code)
{
    SharedStore::setValue(SharedStore::Key::uiLanguage, QString::fromLatin1(code));
    InterfaceLanguage::instance().refresh();
}

// A key event as the button receives it while it records; `modifiers` are those the event
// carries, as the X server reports them (from before the key).
void send(ShortcutRecorder& recorder, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(type, key, modifiers);
    // sendEvent delivers the event synchronously to the button, whatever has the focus, so the
    // recorder's state can be checked on the very next line.
    QCoreApplication::sendEvent(recorder.button(), &event);
}

void press(ShortcutRecorder& recorder, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    send(recorder, QEvent::KeyPress, key, modifiers);
}

} // namespace

TEST(ShortcutRecorder, RecordsTheNextChordOrRefusesOneThatWouldSwallowTyping)
{
    useLanguage("en");
    // Each case is one press after recording starts; stored is what SharedStore should hold
    // afterwards, and refusedAsInvalid says whether the invalid-chord message should appear.
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Empty: nothing is stored.
        const char* stored;
        bool refusedAsInvalid;
    };
    // A letter that is alone or only shifted would capture ordinary typing, so it is refused;
    // Escape ends recording without storing anything and without a message. Key_Backtab with
    // Ctrl+Shift is stored as "Ctrl+Shift+Tab".
    const Case cases[] = {
        {"ctrl alt letter", Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+K", false},
        {"super space", Qt::Key_Space, Qt::MetaModifier, "Meta+Space", false},
        {"function key alone", Qt::Key_F9, Qt::NoModifier, "F9", false},
        // Tab is part of the chord, not a move of the focus.
        {"ctrl alt tab", Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+Tab", false},
        {"shift tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Tab", false},
        {"letter alone", Qt::Key_K, Qt::NoModifier, "", true},
        {"shift letter", Qt::Key_K, Qt::ShiftModifier, "", true},
        {"escape cancels", Qt::Key_Escape, Qt::NoModifier, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the key makes every case start from the default chord, which is shown as
        // "Ctrl+Alt+Space".
        SharedStore::remove(SharedStore::Key::shortcut);
        // The grab stores what it holds; the recorder itself stores nothing.
        FakeGlobalShortcut shortcut;
        ShortcutRecorder recorder;
        bindShortcutRecorder(recorder, shortcut);
        QSignalSpy changed(&recorder, &ShortcutRecorder::shortcutChanged);
        EXPECT_EQ(recorder.button()->text(), QStringLiteral("Ctrl+Alt+Space"));
        recorder.button()->click();
        ASSERT_TRUE(recorder.isRecording());
        EXPECT_EQ(recorder.button()->text(), QStringLiteral("Press a shortcut…"));

        press(recorder, c.key, c.modifiers);
        EXPECT_FALSE(recorder.isRecording());
        const QString stored = QString::fromLatin1(c.stored);
        // When nothing is stored, shortcutChanged never fires and the button falls back to the
        // default chord's text.
        if (stored.isEmpty()) {
            EXPECT_FALSE(SharedStore::contains(SharedStore::Key::shortcut));
            EXPECT_EQ(changed.size(), 0);
            EXPECT_EQ(recorder.button()->text(), QStringLiteral("Ctrl+Alt+Space"));
        } else {
            EXPECT_EQ(SharedStore::value(SharedStore::Key::shortcut), stored);
            ASSERT_EQ(changed.size(), 1);
            // The signal's first argument carries the recorded QKeySequence.
            EXPECT_EQ(changed[0][0].value<QKeySequence>().toString(QKeySequence::PortableText), stored);
            EXPECT_EQ(recorder.chord().toString(QKeySequence::PortableText), stored);
        }
        EXPECT_EQ(recorder.message(),
            c.refusedAsInvalid ? QStringLiteral("This shortcut can't be used. Combine a key with Ctrl, Alt or Super.")
                               : QString());
    }
}

TEST(ShortcutRecorder, ModifiersHeldShowAsTheChordBeginsAndDoNotEndTheRecording)
{
    useLanguage("en");
    ShortcutRecorder recorder;
    recorder.startRecording();
    // Each event carries the modifiers as they were before its key. The Alt press says only Ctrl,
    // yet the text reads "Ctrl+Alt+…", so the recorder adds the modifier key being pressed. The
    // Alt release still reports Alt, yet the text drops it, so the released key is taken away.
    press(recorder, Qt::Key_Control, Qt::NoModifier);
    press(recorder, Qt::Key_Alt, Qt::ControlModifier);
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(recorder.button()->text(), QStringLiteral("Ctrl+Alt+…"));
    send(recorder, QEvent::KeyRelease, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(recorder.button()->text(), QStringLiteral("Ctrl+…"));
    // Clicking again gives up.
    recorder.button()->click();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.button()->text(), QStringLiteral("Ctrl+Alt+Space"));
}

TEST(ShortcutRecorder, ARefusedGrabKeepsTheOldChordStoredShownAndInForce)
{
    useLanguage("en");
    SharedStore::setValue(SharedStore::Key::shortcut, QStringLiteral("Ctrl+Alt+J"));
    FakeGlobalShortcut shortcut;
    // Grabs the stored Ctrl+Alt+J, so that chord is the one in force before recording starts.
    ASSERT_TRUE(shortcut.registerStoredShortcut());
    const QKeySequence taken(Qt::ControlModifier | Qt::AltModifier | Qt::Key_M);
    // The fake refuses any grab of a chord listed in taken.
    shortcut.taken.append(taken);

    ShortcutRecorder recorder;
    bindShortcutRecorder(recorder, shortcut);
    recorder.startRecording();
    // Watching the notifier shows whether the shortcut key was written even briefly, which a check
    // of the final value alone would miss.
    QSignalSpy announced(&SettingsNotifier::instance(), &SettingsNotifier::changed);
    press(recorder, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);

    // The refused chord was never stored, not even for a moment another process could see.
    EXPECT_FALSE(announced.contains(QVariantList {SharedStore::Key::shortcut.key()}));
    EXPECT_EQ(SharedStore::value(SharedStore::Key::shortcut), QStringLiteral("Ctrl+Alt+J"));
    EXPECT_EQ(recorder.button()->text(), QStringLiteral("Ctrl+Alt+J"));
    EXPECT_EQ(shortcut.shortcut(), QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_J));
    EXPECT_EQ(
        recorder.message(), QStringLiteral("Another application already uses this shortcut. Choose a different one."));

    // The refusal follows the interface language while it is shown.
    useLanguage("am");
    // The expected text comes from ShortcutError itself, so the test does not need to spell out
    // the Amharic wording.
    EXPECT_EQ(recorder.message(), ShortcutError {ShortcutError::Kind::taken}.description());
    EXPECT_NE(
        recorder.message(), QStringLiteral("Another application already uses this shortcut. Choose a different one."));
    useLanguage("en");

    // A free chord is taken at once, and the refusal goes.
    recorder.startRecording();
    EXPECT_TRUE(recorder.message().isEmpty());
    press(recorder, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    const QKeySequence chosen(Qt::ControlModifier | Qt::AltModifier | Qt::Key_K);
    EXPECT_EQ(shortcut.shortcut(), chosen);
    // grabs records each grab the fake was asked for; the last one is the new chord.
    EXPECT_EQ(shortcut.grabs.last(), chosen);
    EXPECT_EQ(SharedStore::value(SharedStore::Key::shortcut), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_TRUE(recorder.message().isEmpty());

    // A chord stored elsewhere (the other window's recorder) shows here at once.
    SharedStore::setValue(SharedStore::Key::shortcut, QStringLiteral("Ctrl+Alt+L"));
    // The button shows an external store change in native text, which may differ from the portable
    // spelling.
    EXPECT_EQ(recorder.button()->text(), QKeySequence(QStringLiteral("Ctrl+Alt+L")).toString(QKeySequence::NativeText));
}

TEST(ShortcutRecorder, ARefusalOfTheFirstChoiceLeavesNoStoredChord)
{
    useLanguage("en");
    FakeGlobalShortcut shortcut;
    ASSERT_TRUE(shortcut.registerStoredShortcut());
    shortcut.taken.append(QKeySequence(Qt::ControlModifier | Qt::Key_F2));
    ShortcutRecorder recorder;
    bindShortcutRecorder(recorder, shortcut);
    recorder.startRecording();
    // The only stored-chord check is that the key stays absent, so the default remains both the
    // recorder's chord and the grab in force.
    press(recorder, Qt::Key_F2, Qt::ControlModifier);
    // Absent, so a later change of the default still reaches this user.
    EXPECT_FALSE(SharedStore::contains(SharedStore::Key::shortcut));
    EXPECT_EQ(recorder.chord(), GlobalShortcut::defaultShortcut());
    EXPECT_EQ(shortcut.shortcut(), GlobalShortcut::defaultShortcut());
}
