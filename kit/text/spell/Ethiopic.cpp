/*
 * Builds two lookup tables over the syllabary on first use, one for assigned code points and one
 * for the spelling fold. It also converts between QString's UTF-16 and scalar strings, and
 * computes seeded FNV-1a over UTF-8 bytes.
 */
#include "kit/text/spell/Ethiopic.h"

#include <QByteArray>

#include <algorithm>
#include <array>

namespace Ethiopic {

namespace {

// This list must stay ascending because isAssignedSyllable binary-searches it.
constexpr std::array<char32_t, 21> unassigned = {0x1249, 0x124E, 0x124F, 0x1257, 0x1259, 0x125E, 0x125F, 0x1289, 0x128E,
    0x128F, 0x12B1, 0x12B6, 0x12B7, 0x12BF, 0x12C1, 0x12C6, 0x12C7, 0x12D7, 0x1311, 0x1316, 0x1317};

// Unused member slots are 0 and are skipped.
struct FoldGroup {
    std::array<char32_t, 4> members;
    char32_t canonical;
    bool fourthToFirst;
};

constexpr std::array<FoldGroup, 4> foldGroups = {{
    {{0x1200, 0x1210, 0x1280, 0x12B8}, 0x1200, true},
    {{0x12A0, 0x12D0, 0, 0}, 0x12A0, true},
    {{0x1230, 0x1220, 0, 0}, 0x1230, false},
    {{0x1338, 0x1340, 0, 0}, 0x1338, false},
}};

struct FoldTable {
    std::array<char32_t, last - first + 1> map {};
    FoldTable()
    {
        // Every code point starts mapped to itself, and then the group rows are overwritten.
        for (char32_t c = first; c <= last; ++c)
            map[c - first] = c;
        for (const FoldGroup& g : foldGroups)
            for (char32_t base : g.members) {
                if (base == 0)
                    continue;
                // Orders 0–6 of each member row map to the same order of the canonical row, and
                // order 7 keeps its own value. With fourthToFirst, order 3 maps to canonical order
                // 0: 0x1213 becomes 0x1200, while 0x1223 becomes 0x1233.
                for (char32_t k = 0; k <= 6; ++k)
                    map[base + k - first] = (k == 3 && g.fourthToFirst) ? g.canonical : g.canonical + k;
            }
    }
};

const FoldTable& foldTable()
{
    // The table is built once, on the first call.
    static const FoldTable table;
    return table;
}

} // namespace

bool isAssignedSyllable(char32_t c)
{
    // The lambda runs once and fills the table by binary search over the unassigned list.
    static const auto assigned = [] {
        std::array<bool, last - first + 1> table {};
        for (char32_t u = first; u <= last; ++u)
            table[u - first] = !std::binary_search(unassigned.begin(), unassigned.end(), u);
        return table;
    }();
    // The range test comes first so the index is valid.
    return c >= first && c <= last && assigned[c - first];
}

bool isWordScalar(char32_t c)
{
    // The combining marks count as word scalars but not as syllables, so vowel-order tests reject
    // them.
    return isAssignedSyllable(c) || (c >= 0x135D && c <= 0x135F);
}

char32_t fold(char32_t c)
{
    if (c < first || c > last)
        return c;
    return foldTable().map[c - first];
}

std::u32string fold(std::u32string_view text)
{
    std::u32string out(text);
    for (char32_t& c : out)
        c = fold(c);
    return out;
}

QString fold(const QString& text)
{
    // The text round-trips through scalars. A lone surrogate comes back as the same single code
    // unit.
    return fromScalars(fold(scalars(text)));
}

std::u32string scalars(const QString& text)
{
    std::u32string out;
    // The code-unit count is an upper bound, since each surrogate pair becomes one scalar.
    out.reserve(size_t(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        // A pair is joined only when a high surrogate is directly followed by a low one; otherwise
        // the unit is pushed as it is.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out.push_back(QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
        } else {
            out.push_back(u);
        }
    }
    return out;
}

QString fromScalars(std::u32string_view scalars)
{
    QString out;
    out.reserve(qsizetype(scalars.size()));
    for (char32_t c : scalars) {
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
    }
    return out;
}

std::uint64_t byteHash(const QByteArray& utf8, std::uint64_t seed)
{
    return byteHash(utf8.constData(), size_t(utf8.size()), seed);
}

std::uint64_t byteHash(const char* utf8, std::size_t size, std::uint64_t seed)
{
    // The seed replaces the FNV offset basis; with seed fnvOffset this is plain FNV-1a.
    std::uint64_t h = seed;
    for (std::size_t i = 0; i < size; ++i) {
        // The cast to unsigned char keeps bytes ≥ 0x80 from sign-extending into the high bits.
        h ^= std::uint64_t(static_cast<unsigned char>(utf8[i]));
        h *= fnvPrime;
    }
    return h;
}

} // namespace Ethiopic
