#pragma once

#include "kit/text/LearnedModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// Word-level comparison of a transcript with the user's edit of it: the words of each, and which
// single words the edit replaced by single other words.
namespace WordAlignment {

// A word of the text with its range in UTF-16 units.
struct Token {
    QString text;
    qsizetype start = 0;
    qsizetype length = 0;

    bool operator==(const Token&) const = default;
};

// One word replaced by one other, between the unchanged words around it (absent at either end of
// the text or beside another change).
struct Substitution {
    QString wrong;
    QString right;
    LearnedCorrections::Context context;

    bool operator==(const Substitution&) const = default;
};

// The word segments of the text (Unicode word boundaries); spaces and punctuation are not tokens.
QList<Token> tokenize(const QString& text);
// The texts of tokenize(text).
QStringList words(const QString& text);

// The one-for-one replacements of a longest-common-subsequence alignment of the two word lists, in
// text order. Runs that replace several words, or none, are not substitutions. Empty when the
// alignment would be too large to be worth computing.
std::vector<Substitution> substitutions(const QStringList& raw, const QStringList& edited);

} // namespace WordAlignment
