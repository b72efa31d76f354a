/*
 * Picks the release notes for the interface language: Amharic when it is the interface language
 * and present, else English.
 */
#include "app/updates/UpdateRelease.h"

#include "kit/store/SharedStore.h"

QString UpdateRelease::notes() const
{
    if (SharedStore::interfaceLanguageIsAmharic() && !notesAmharic.isEmpty())
        return notesAmharic;
    return notesEnglish;
}
