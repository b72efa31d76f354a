#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

// Arithmetic on the Ethiopic syllabary (U+1200–U+135A): every consonant row starts at a multiple
// of 8 and the low three bits give the vowel order (0 = ä … 5 = bare consonant … 7 = labialised wa).
namespace Ethiopic {

inline constexpr char32_t first = 0x1200;
inline constexpr char32_t last = 0x135A;

// Inside U+1200–U+135A and not one of the 21 code points Unicode leaves unassigned there.
bool isAssignedSyllable(char32_t c);
// An assigned syllable or one of the combining marks U+135D–U+135F.
bool isWordScalar(char32_t c);

inline constexpr char32_t rowBase(char32_t c)
{
    return c & ~char32_t(7);
}
inline constexpr int vowelOrder(char32_t c)
{
    return int((c - first) % 8);
}
inline constexpr char32_t firstOrder(char32_t c)
{
    return rowBase(c);
}
inline constexpr char32_t sixthOrder(char32_t c)
{
    return rowBase(c) + 5;
}
// True only for assigned syllables of that order; any other scalar never matches.
inline bool hasVowelOrder(char32_t c, int order)
{
    return isAssignedSyllable(c) && vowelOrder(c) == order;
}

// The spelling fold: letters that sound alike (ሀ/ሐ/ኀ/ኸ, አ/ዐ, ሰ/ሠ, ጸ/ፀ) map to one row.
char32_t fold(char32_t c);
std::u32string fold(std::u32string_view text);
QString fold(const QString& text);

// Unicode scalars of a UTF-16 string; a lone surrogate is kept as its own code unit.
std::u32string scalars(const QString& text);
QString fromScalars(std::u32string_view scalars);

// 64-bit FNV-1a over the scalar values themselves (not their bytes).
inline constexpr std::uint64_t fnvOffset = 0xcbf29ce484222325ULL;
inline constexpr std::uint64_t fnvPrime = 0x100000001b3ULL;
inline std::uint64_t scalarHash(std::u32string_view text)
{
    std::uint64_t h = fnvOffset;
    for (char32_t c : text) {
        h ^= std::uint64_t(c);
        h *= fnvPrime;
    }
    return h;
}
// 64-bit FNV-1a over the UTF-8 bytes of a word, from a given seed.
std::uint64_t byteHash(const QByteArray& utf8, std::uint64_t seed);
std::uint64_t byteHash(const char* utf8, std::size_t size, std::uint64_t seed);

} // namespace Ethiopic
