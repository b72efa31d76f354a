/*
 * Proposes stem candidates of an Amharic word as position slices rather than strings. slices first
 * collects spans: the whole word, the word after each matching noun prefix and, in verbal mode,
 * after one or two verb prefixes, plus any of these with an object suffix cut off. emitSpan then
 * proposes, for each span, the span itself, noun-suffix strips, order-based ending strips and
 * pronoun-suffix cuts, and may replace the last syllable with another vowel order. text and hash
 * turn a slice into a string or a hash on demand, and variants removes duplicates.
 */
#include "kit/text/spell/StemAnalysis.h"

#include "kit/text/spell/Ethiopic.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace StemAnalysis {

namespace {

using Ethiopic::hasVowelOrder;

// Each matching prefix yields its own span, so table order only fixes the order of proposals.
constexpr std::array<std::u32string_view, 13> nounPrefixTable
    = {U"እንደ", U"እስከ", U"ስለ", U"ወደ", U"እየ", U"ያለ", U"በየ", U"ከየ", U"ለየ", U"የ", U"በ", U"ከ", U"ለ"};

constexpr std::array<std::u32string_view, 32> verbPrefixes
    = {U"እንደሚ", U"ስለሚ", U"ያልተ", U"እንዲ", U"እንዳ", U"እንድ", U"የሚ", U"ከሚ", U"በሚ", U"ለሚ", U"የማ", U"ከነ", U"እነ", U"በነ", U"የነ",
        U"ለነ", U"ያል", U"የተ", U"እያ", U"እን", U"አል", U"ሊ", U"ሲ", U"ሳ", U"ያ", U"ይ", U"ት", U"ተ", U"አ", U"እ", U"ወ", U"ዘ"};

constexpr std::array<std::u32string_view, 20> objectSuffixes = {U"ላችሁ", U"ላቸው", U"ባችሁ", U"ባቸው", U"ልኝ", U"ልህ", U"ልሽ",
    U"ለት", U"ላት", U"ልን", U"ብኝ", U"ብህ", U"ብሽ", U"በት", U"ባት", U"ብን", U"ኳ", U"ሁ", U"ህ", U"ሽ"};

constexpr std::array<std::u32string_view, 21> nounSuffixTable = {U"ዎቻችን", U"ዎቻቸው", U"ዎችን", U"ዎቹን", U"ዎች", U"ዎቹ", U"ንም",
    U"ም", U"ን", U"ና", U"ው", U"ውን", U"ዋ", U"ዋን", U"ዬ", U"ዬን", U"ህ", U"ሽ", U"ኝ", U"ስ", U"ማ"};

// Only the first `count` endings are real; the rest of the array stays as empty views. The empty
// ending tests the bare last syllable of the span.
struct OrderEndings {
    int order;
    std::array<std::u32string_view, 6> endings;
    int count;
};

constexpr std::array<OrderEndings, 5> orderEndings = {{
    {1, {U"", U"ን", U"ም"}, 3},
    {4, {U"", U"ን", U"ም"}, 3},
    {7, {U"", U"ን", U"ም"}, 3},
    {6, {U"ች", U"ቹ", U"ችን", U"ቹን", U"ችም"}, 5},
    {3, {U"ችን", U"ችሁ", U"ቸው", U"ችንን", U"ችሁን", U"ቸውን"}, 6},
}};

constexpr std::array<std::u32string_view, 8> pronounSuffixes = {U"ቸው", U"ዋት", U"ት", U"ው", U"ኝ", U"ሽ", U"ህ", U"ን"};

constexpr std::array<char32_t, 6> perfectEndings = {U'ኩ', U'ክ', U'ሽ', U'ን', U'ሁ', U'ከ'};
constexpr char32_t feminineEnding = U'ች';
constexpr std::u32string_view pluralEnding = U"ችሁ";

// A half-open range [start, end) of scalar positions in the word.
struct Span {
    int start;
    int end;
};

int len(std::u32string_view s)
{
    return int(s.size());
}

// Scalar by scalar from the end: most affixes differ in their last scalar.
bool matchesAt(std::u32string_view w, int at, std::u32string_view s)
{
    for (int i = len(s) - 1; i >= 0; --i)
        if (w[size_t(at + i)] != s[size_t(i)])
            return false;
    return true;
}

bool startsAt(std::u32string_view w, int at, std::u32string_view s)
{
    return at + len(s) <= len(w) && matchesAt(w, at, s);
}

// w ends with s at position e.
bool endsAt(std::u32string_view w, int e, std::u32string_view s)
{
    return len(s) <= e && matchesAt(w, e - len(s), s);
}

// Falls back to t itself when its sixth-order form is not an assigned syllable.
char32_t citationLast(char32_t t)
{
    const char32_t sixth = Ethiopic::sixthOrder(t);
    return Ethiopic::isAssignedSyllable(sixth) ? sixth : t;
}

// Each span holds at least one scalar, because prefixes must be shorter than the word and object
// cuts leave two, so w[e - 1] exists. The first slice is the span unchanged.
void emitSpan(std::u32string_view w, int p, int e, std::vector<Slice>& out)
{
    out.push_back({p, e, w[size_t(e - 1)]});

    for (std::u32string_view s : nounSuffixTable)
        if (len(s) < e - p && endsAt(w, e, s))
            out.push_back({p, e - len(s), w[size_t(e - len(s) - 1)]});

    for (const OrderEndings& entry : orderEndings)
        for (int i = 0; i < entry.count; ++i) {
            const std::u32string_view s = entry.endings[size_t(i)];
            if (len(s) > e - p || !endsAt(w, e, s))
                continue;
            const int cut = e - len(s);
            // The stem left before the ending must keep at least two scalars.
            if (cut - p < 2)
                continue;
            const char32_t t = w[size_t(cut - 1)];
            if (hasVowelOrder(t, entry.order))
                out.push_back({p, cut, citationLast(t)});
        }

    // Holds e itself plus at most one cut per pronoun suffix, so 1 + 8 slots always suffice.
    std::array<int, 1 + pronounSuffixes.size()> cuts {};
    int cutCount = 0;
    cuts[size_t(cutCount++)] = e;
    for (std::u32string_view s : pronounSuffixes)
        if (len(s) + 2 <= e - p && endsAt(w, e, s))
            cuts[size_t(cutCount++)] = e - len(s);
    for (int i = 0; i < cutCount; ++i) {
        const int c = cuts[size_t(i)];
        const int length = c - p;
        if (length < 2)
            continue;
        const char32_t last = w[size_t(c - 1)];
        // A last syllable of order 1 is proposed in its first-order form.
        if (hasVowelOrder(last, 1))
            out.push_back({p, c, Ethiopic::firstOrder(last)});
        if (length == 2)
            continue;
        const char32_t before = w[size_t(c - 2)];
        // A feminine ending after an order-0 syllable is dropped, and that syllable is kept as it
        // is.
        if (last == feminineEnding && hasVowelOrder(before, 0))
            out.push_back({p, c - 1, before});
        // A perfect ending after an order-5 syllable is dropped, and that syllable becomes first
        // order.
        if (std::find(perfectEndings.begin(), perfectEndings.end(), last) != perfectEndings.end()
            && hasVowelOrder(before, 5))
            out.push_back({p, c - 1, Ethiopic::firstOrder(before)});
        if (length < 4)
            continue;
        const char32_t third = w[size_t(c - 3)];
        // Needs at least four scalars: the two-scalar plural ending comes off, and the order-3
        // syllable before it becomes first order.
        if (endsAt(w, c, pluralEnding) && hasVowelOrder(third, 3))
            out.push_back({p, c - 2, Ethiopic::firstOrder(third)});
    }
}

} // namespace

void slices(std::u32string_view w, bool verbal, std::vector<Slice>& out)
{
    out.clear();
    const int n = len(w);
    if (n == 0)
        return;

    // thread_local reuses the span buffer across calls without sharing it between threads; index 0
    // is always the whole word.
    thread_local std::vector<Span> spans;
    spans.clear();
    spans.push_back({0, n});
    auto addPrefixSpans = [&](const auto& table) {
        for (std::u32string_view prefix : table)
            if (len(prefix) < n && startsAt(w, 0, prefix))
                spans.push_back({len(prefix), n});
    };
    addPrefixSpans(nounPrefixTable);
    if (verbal) {
        addPrefixSpans(verbPrefixes);
        // The second verb prefix is tried only on spans from the first pass, starting at index 1
        // (noun or verb prefix spans), so at most two prefixes are ever stripped.
        const size_t firstPass = spans.size();
        for (size_t i = 1; i < firstPass; ++i) {
            const Span span = spans[i];
            for (std::u32string_view prefix : verbPrefixes)
                if (len(prefix) < span.end - span.start && startsAt(w, span.start, prefix))
                    spans.push_back({span.start + len(prefix), span.end});
        }
        // Object suffixes are tried on every span so far, including the whole word, and must leave
        // at least two scalars.
        const size_t present = spans.size();
        for (size_t i = 0; i < present; ++i) {
            const Span span = spans[i];
            for (std::u32string_view suffix : objectSuffixes)
                if (len(suffix) + 2 <= span.end - span.start && endsAt(w, span.end, suffix))
                    spans.push_back({span.start, span.end - len(suffix)});
        }
    }

    for (const Span& span : spans)
        emitSpan(w, span.start, span.end, out);
}

std::span<const std::u32string_view> nounPrefixes()
{
    return nounPrefixTable;
}

std::span<const std::u32string_view> nounSuffixes()
{
    return nounSuffixTable;
}

std::vector<Slice> slices(std::u32string_view word, bool verbal)
{
    std::vector<Slice> out;
    slices(word, verbal, out);
    return out;
}

std::u32string text(std::u32string_view word, const Slice& slice)
{
    // Example: slice {2, 6, x} gives scalars 2, 3 and 4 followed by x, four scalars in all.
    std::u32string out(word.substr(size_t(slice.start), size_t(slice.end - 1 - slice.start)));
    out.push_back(slice.last);
    return out;
}

// Hashes the same scalars text would produce, in the same order, without building the string.
std::uint64_t hash(std::u32string_view word, const Slice& slice)
{
    std::uint64_t h = Ethiopic::fnvOffset;
    for (int i = slice.start; i < slice.end - 1; ++i) {
        h ^= std::uint64_t(word[size_t(i)]);
        h *= Ethiopic::fnvPrime;
    }
    h ^= std::uint64_t(slice.last);
    h *= Ethiopic::fnvPrime;
    return h;
}

std::vector<std::u32string> variants(std::u32string_view word, bool verbal)
{
    std::vector<std::u32string> result;
    std::unordered_set<std::u32string> seen;
    // Seeding the set with the word drops the unchanged whole-word slice and any other slice that
    // rebuilds the word; later duplicates give way to the first occurrence.
    seen.emplace(word);
    for (const Slice& slice : slices(word, verbal)) {
        std::u32string t = text(word, slice);
        if (seen.insert(t).second)
            result.push_back(std::move(t));
    }
    return result;
}

QStringList variants(const QString& word, bool verbal)
{
    QStringList out;
    for (const std::u32string& v : variants(Ethiopic::scalars(word), verbal))
        out.append(Ethiopic::fromScalars(v));
    return out;
}

} // namespace StemAnalysis
