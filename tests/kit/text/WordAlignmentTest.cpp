/*
 * Tests tokenize(), which splits text into word tokens carrying their UTF-16 start and length, and
 * substitutions(), which aligns raw and edited word lists and reports only one-for-one
 * replacements with their unchanged neighbours.
 */
#include "kit/text/WordAlignment.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace WordAlignment;

namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(WordAlignmentTokens, WordSegmentsWithUtf16Ranges)
{
    struct Case {
        const char* text;
        QList<Token> expected;
    };
    // Ethiopic punctuation separates words as ASCII punctuation does; the emoji is a surrogate
    // pair, so ሰላም starts at 3; digits form words and an apostrophe stays inside "don't".
    const Case cases[] = {
        {"ሰላም፣ ዓለም።", {{s("ሰላም"), 0, 3}, {s("ዓለም"), 5, 3}}},
        {"  Hello, world!  ", {{s("Hello"), 2, 5}, {s("world"), 9, 5}}},
        {"😀 ሰላም", {{s("ሰላም"), 3, 3}}},
        {"ዋጋው 25 ብር ነው።", {{s("ዋጋው"), 0, 3}, {s("25"), 4, 2}, {s("ብር"), 7, 2}, {s("ነው"), 10, 2}}},
        {"don't", {{s("don't"), 0, 5}}},
        {"።፣ , . ፤", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokenize(s(c.text)), c.expected) << c.text;
}

TEST(WordAlignmentSubstitutions, OneForOneReplacementsWithTheUnchangedWordsAround)
{
    struct Case {
        const char* raw;
        const char* edited;
        std::vector<Substitution> expected;
    };
    const std::optional<QString> none;
    // Two adjacent changes, a deletion, and the "a b"→"b b" tie, aligned as drop, match and
    // insert, all yield no substitution.
    const Case cases[] = {
        // The common prefix is skipped, yet its last word is the context of the change after it.
        {"a b c x d", "a b c y d", {{s("x"), s("y"), {s("c"), s("d")}}}},
        {"x", "y", {{s("x"), s("y"), {none, none}}}},
        // A change right beside another has no neighbour on that side.
        {"p x q y", "p u q v", {{s("x"), s("u"), {s("p"), s("q")}}, {s("y"), s("v"), {s("q"), none}}}},
        {"p x y q", "p u v q", {}},
        {"p x q", "p q", {}},
        {"a b", "b b", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(substitutions(words(s(c.raw)), words(s(c.edited))), c.expected) << c.raw << " -> " << c.edited;
}

} // namespace
