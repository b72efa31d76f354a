/*
 * Checks the global shortcut rules: which key chords validate, how the stored choice is read back
 * with a fallback to the default, how a change is refused when another program holds the keys, and
 * that error texts follow the interface language. FakeGlobalShortcut records grabs and a list of
 * taken chords, while NullGlobalShortcut has no way to grab keys. The shared store and the
 * interface language are process-wide, so each test sets what it reads.
 */
#include "app/platform/null/NullGlobalShortcut.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SharedStore.h"
#include "platform/FakeGlobalShortcut.h"

#include <gtest/gtest.h>

namespace {
QKeySequence keys(const char* text)
{
    // PortableText parses the same English key names on every system locale.
    return QKeySequence::fromString(QString::fromLatin1(text), QKeySequence::PortableText);
}
} // namespace

TEST(GlobalShortcut, AcceptsOnlyChordsThatCannotSwallowTyping)
{
    struct Case {
        const char* sequence;
        bool valid;
    };
    // A chord passes when it holds a modifier other than Shift or is a function key; a bare key,
    // Shift with a letter, a two-chord sequence or nothing are refused, all as invalid.
    const Case cases[] = {
        {"Ctrl+Alt+Space", true},
        {"Meta+D", true},
        {"Alt+Shift+1", true},
        {"F9", true},
        {"Shift+F2", true},
        {"Space", false},
        {"Shift+A", false},
        {"Ctrl+Alt+Space, Ctrl+B", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const auto result = GlobalShortcut::validate(keys(c.sequence));
        EXPECT_EQ(result.ok(), c.valid) << c.sequence;
        if (!result.ok()) {
            EXPECT_EQ(result.error().kind, ShortcutError::Kind::invalid) << c.sequence;
        }
    }
}

TEST(GlobalShortcut, StoredChoiceOrTheDefault)
{
    struct Case {
        const char* stored; // nullptr: nothing stored
        const char* expected;
    };
    // Falls back to Ctrl+Alt+Space when nothing is stored, when the text does not parse, and when
    // it parses but fails validation, as "Space" does.
    const Case cases[] = {
        {nullptr, "Ctrl+Alt+Space"},
        {"Meta+Shift+D", "Meta+Shift+D"},
        {"no such keys", "Ctrl+Alt+Space"},
        {"Space", "Ctrl+Alt+Space"},
    };
    for (const Case& c : cases) {
        if (c.stored != nullptr)
            SharedStore::store().setString(SharedStore::Key::shortcut.key(), QString::fromLatin1(c.stored));
        else
            SharedStore::store().remove(SharedStore::Key::shortcut.key());
        EXPECT_EQ(GlobalShortcut::storedShortcut(), keys(c.expected)) << (c.stored ? c.stored : "(none)");
    }
}

TEST(GlobalShortcut, ChangeKeepsTheWorkingShortcutWhenTheNewOneIsTaken)
{
    FakeGlobalShortcut shortcut;
    ASSERT_TRUE(shortcut.registerStoredShortcut());
    EXPECT_EQ(shortcut.shortcut(), keys("Ctrl+Alt+Space"));

    // Marks the chord as held by another program, so the fake's grab fails.
    shortcut.taken = {keys("Alt+Space")};
    const auto refused = shortcut.changeShortcut(keys("Alt+Space"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ShortcutError::Kind::taken);
    // After the refusal the old chord is still registered and was grabbed again last, and no
    // shortcut is written to the store.
    EXPECT_EQ(shortcut.shortcut(), keys("Ctrl+Alt+Space"));
    EXPECT_EQ(shortcut.grabs.last(), keys("Ctrl+Alt+Space"));
    EXPECT_FALSE(SharedStore::store().contains(SharedStore::Key::shortcut.key()));

    // A free chord replaces the old one and is saved, so storedShortcut returns it from now on.
    ASSERT_TRUE(shortcut.changeShortcut(keys("Ctrl+Alt+D")));
    EXPECT_EQ(shortcut.shortcut(), keys("Ctrl+Alt+D"));
    EXPECT_EQ(SharedStore::store().stringValue(SharedStore::Key::shortcut.key()), QStringLiteral("Ctrl+Alt+D"));
    EXPECT_EQ(GlobalShortcut::storedShortcut(), keys("Ctrl+Alt+D"));
}

TEST(GlobalShortcut, ErrorTextsFollowTheInterfaceLanguage)
{
    NullGlobalShortcut shortcut;
    struct Case {
        const char* language;
        ShortcutError::Kind kind;
        QString expected;
    };
    const Case cases[] = {
        {"en", ShortcutError::Kind::taken,
            QStringLiteral("Another application already uses this shortcut. Choose a different one.")},
        {"am", ShortcutError::Kind::taken, QStringLiteral("ሌላ መተግበሪያ ይህን አቋራጭ እየተጠቀመ ነው። ሌላ ይምረጡ።")},
        {"en", ShortcutError::Kind::unavailable,
            QStringLiteral("Global shortcuts aren't available on this desktop. Bind \"meravox --toggle\" to a key "
                           "in your system's keyboard settings.")},
    };
    for (const Case& c : cases) {
        SharedStore::store().setString(SharedStore::Key::uiLanguage.key(), QString::fromLatin1(c.language));
        // refresh re-reads the language from the store, so the description below uses it.
        InterfaceLanguage::instance().refresh();
        EXPECT_EQ(ShortcutError {c.kind}.description(), c.expected) << c.language;
    }

    // Without a grab facility the default shortcut is refused as unavailable, not as invalid.
    const auto result = shortcut.registerStoredShortcut();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ShortcutError::Kind::unavailable);
    EXPECT_TRUE(shortcut.shortcut().isEmpty());
}
