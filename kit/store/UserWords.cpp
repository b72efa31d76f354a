/*
 * Reads both user word lists at once, and appends to them with a duplicate check run inside a
 * store batch, so the read, check and write cannot interleave with another thread's write and land
 * in one flush.
 */
#include "kit/store/UserWords.h"

#include "kit/store/SharedStore.h"

#include <QLocale>

bool UserWords::contains(const QString& word) const
{
    return dictionary.contains(word) || keptSpellings.contains(word);
}

UserWords UserWords::load()
{
    return {SharedStore::value(SharedStore::Key::dictionary), SharedStore::value(SharedStore::Key::spellKeptWords)};
}

bool UserWords::addToDictionary(const QString& word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Both the new word and each entry are folded with the system locale; the word itself is
    // stored as typed.
    const QLocale locale = QLocale::system();
    const QString folded = locale.toLower(trimmed);
    return SharedStore::store().batch([&] {
        QStringList list = SharedStore::value(SharedStore::Key::dictionary);
        for (const QString& entry : list)
            if (locale.toLower(entry) == folded)
                return false;
        list.append(trimmed);
        SharedStore::setValue(SharedStore::Key::dictionary, list);
        return true;
    });
}

void UserWords::keepSpelling(const QString& word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty())
        return;
    SharedStore::store().batch([&] {
        QStringList list = SharedStore::value(SharedStore::Key::spellKeptWords);
        if (list.contains(trimmed))
            return;
        list.append(trimmed);
        SharedStore::setValue(SharedStore::Key::spellKeptWords, list);
    });
}

void UserWords::clearKeptSpellings()
{
    // Removing the key makes the list read as its empty default.
    SharedStore::remove(SharedStore::Key::spellKeptWords);
}
