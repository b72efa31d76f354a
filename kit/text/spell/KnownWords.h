#pragma once

#include <QSet>
#include <QString>

// The words the user has told Meravox are right, which the spell checker never flags: the personal
// dictionary, the spellings kept from the editor and the right-hand words of learned corrections.
namespace KnownWords {

// Read afresh on every call: a source the user has just changed or cleared counts at once.
QSet<QString> read();

} // namespace KnownWords
