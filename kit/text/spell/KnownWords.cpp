#include "kit/text/spell/KnownWords.h"

#include "kit/store/SharedStore.h"
#include "kit/text/LearnedCorrections.h"

namespace KnownWords {

QSet<QString> read()
{
    QSet<QString> known;
    for (const QString& word : SharedStore::personalDictionary())
        known.insert(word);
    for (const QString& word : SharedStore::keptSpellings())
        known.insert(word);
    for (const QString& word : LearnedCorrections::knownRightWords())
        known.insert(word);
    return known;
}

} // namespace KnownWords
