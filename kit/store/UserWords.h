#pragma once

#include <QString>
#include <QStringList>

// The words the user vouched for: the personal dictionary (names and terms, also sent to the
// cloud as phrase hints) and the spellings kept in the spelling review. A value read once, so a
// spell check can take the words it trusts as input instead of reaching into the store.
struct UserWords {
    QStringList dictionary;
    QStringList keptSpellings;

    // Exact spelling, in either list.
    bool contains(const QString& word) const;

    static UserWords load();

    // False when the trimmed word is empty or already present in any letter case.
    static bool addToDictionary(const QString& word);
    // Keeps the trimmed word once; the comparison is exact (another case is another spelling).
    static void keepSpelling(const QString& word);
    static void clearKeptSpellings();
};
