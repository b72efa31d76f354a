#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Rule-based proposals of the bare stems of an Amharic word: stripped prefixes and suffixes, and
// the stem's last syllable restored to its citation vowel. Works on scalar positions; strings are
// built only for what a caller asks for.
namespace StemAnalysis {

// The word's scalars [start, end - 1) followed by `last`, i.e. the range with its final scalar
// replaced.
struct Slice {
    int start = 0;
    int end = 0;
    char32_t last = 0;

    bool operator==(const Slice&) const = default;
};

// Appends the slices of `word` to `out` (cleared first), in proposal order; texts may repeat.
// `verbal` adds verb prefixes (and a second one) and object suffixes to the noun-level analysis.
void slices(std::u32string_view word, bool verbal, std::vector<Slice>& out);
std::vector<Slice> slices(std::u32string_view word, bool verbal);

// The noun prefixes and suffixes in table order (the spell checker's lexicon search uses them too).
std::span<const std::u32string_view> nounPrefixes();
std::span<const std::u32string_view> nounSuffixes();

std::u32string text(std::u32string_view word, const Slice& slice);
std::uint64_t hash(std::u32string_view word, const Slice& slice);

// The distinct slice texts in order, never the word itself.
std::vector<std::u32string> variants(std::u32string_view word, bool verbal);
QStringList variants(const QString& word, bool verbal);

} // namespace StemAnalysis
