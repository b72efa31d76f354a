/*
 * Collects every word the user has marked right into one set, reading each source at call time; a
 * word present in several sources appears once.
 */
#include "kit/text/spell/KnownWords.h"

#include "kit/store/UserWords.h"
#include "kit/text/LearnedCorrections.h"

namespace KnownWords {

QSet<QString> read()
{
    QSet<QString> known;
    const UserWords userWords = UserWords::load();
    for (const QString& word : userWords.dictionary)
        known.insert(word);
    for (const QString& word : userWords.keptSpellings)
        known.insert(word);
    for (const QString& word : LearnedCorrections::knownRightWords())
        known.insert(word);
    return known;
}

} // namespace KnownWords
