#include "updates/UpdateRelease.h"

#include "store/SharedStore.h"

QString UpdateRelease::notes() const
{
    if (SharedStore::interfaceLanguageIsAmharic() && !notesAmharic.isEmpty())
        return notesAmharic;
    return notesEnglish;
}
