/*
 * Tests for the user word lists kept in the shared store: a trimmed dictionary that refuses
 * duplicates whatever their case, and a list of kept spellings matched exactly. Each test writes
 * through the static UserWords calls and reads back through load(), which returns a value whose
 * contains() checks both lists.
 */
#include "kit/store/UserWords.h"
#include "kit/store/SharedStore.h"

#include <gtest/gtest.h>

TEST(UserWords, DictionaryAddTrimsAndRefusesDuplicatesInAnyCase)
{
    EXPECT_TRUE(UserWords::addToDictionary(QStringLiteral("  Addis Ababa \n")));
    // The stored entry is "Addis Ababa" after trimming, so these lowercase and uppercase forms
    // count as duplicates and return false.
    EXPECT_FALSE(UserWords::addToDictionary(QStringLiteral("addis ababa")));
    EXPECT_FALSE(UserWords::addToDictionary(QStringLiteral("ADDIS ABABA")));
    // Input that trims to nothing is refused rather than stored as an empty entry.
    EXPECT_FALSE(UserWords::addToDictionary(QStringLiteral(" \n\t")));
    EXPECT_TRUE(UserWords::addToDictionary(QStringLiteral("ኢትዮጵያ")));
    EXPECT_TRUE(UserWords::addToDictionary(QStringLiteral("Meravox")));
    EXPECT_EQ(UserWords::load().dictionary, (QStringList {"Addis Ababa", "ኢትዮጵያ", "Meravox"}));
}

TEST(UserWords, KeptSpellingsKeepExactWordsOnce)
{
    UserWords::keepSpelling(QStringLiteral(" ሰላም "));
    UserWords::keepSpelling(QStringLiteral("ሰላም"));
    UserWords::keepSpelling(QStringLiteral("Selam"));
    UserWords::keepSpelling(QStringLiteral("selam")); // exact comparison: a different spelling
    UserWords::keepSpelling(QStringLiteral("  "));
    EXPECT_EQ(UserWords::load().keptSpellings, (QStringList {"ሰላም", "Selam", "selam"}));
    UserWords::clearKeptSpellings();
    EXPECT_TRUE(UserWords::load().keptSpellings.isEmpty());
    // Clearing removes the store key itself, not only the entries in it.
    EXPECT_FALSE(SharedStore::store().contains(SharedStore::Key::spellKeptWords.key()));
}

TEST(UserWords, ALoadedValueKnowsBothListsByExactSpelling)
{
    UserWords::addToDictionary(QStringLiteral("Tamsel"));
    UserWords::keepSpelling(QStringLiteral("ሰሊም"));
    const UserWords words = UserWords::load();
    // Later writes do not reach a value already handed out.
    UserWords::addToDictionary(QStringLiteral("ኢትዮጵያ"));

    struct Case {
        const char* word;
        bool known;
    };
    const Case cases[] = {
        {"Tamsel", true},
        {"ሰሊም", true},
        {"tamsel", false},
        {"Tam", false},
        {"ኢትዮጵያ", false},
        {"", false},
    };
    // Lookups match whole entries exactly: "tamsel" and the prefix "Tam" miss, and the empty
    // string matches nothing.
    for (const Case& c : cases)
        EXPECT_EQ(words.contains(QString::fromUtf8(c.word)), c.known) << c.word;
}
