#include "kit/text/spell/CandidateGenerator.h"

#include "kit/text/spell/Ethiopic.h"
#include "kit/text/spell/StemAnalysis.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

enum Cost : qint64 {
    vowelOrderCost = 1000,
    ejectiveCost = 1000,
    transpositionCost = 1100,
    consonantCost = 1100,
    deletionCost = 1200,
    splitCost = 1200,
    insertionCost = 1300,
};
constexpr qint64 lexiconScore = 200;
constexpr qint64 rankFactor = 30;
constexpr qint64 splitWeight = 10;
// A form known only from the large attested list ranks just above the trust line and below every
// reviewed word (weight 10 or more) at the same edit. An attested form built on a reviewed stem
// ranks two steps below the stem: the stem itself is the likelier word.
constexpr qint64 attestedRank = 8;
constexpr qint64 stemFormDrop = 2;
// The list's frequency proxy (about 10 per doubling of a form's own inflections) is added to every
// proposal that has one, twice over: common words (ውስጥ, ቁጥር) must win over rare forms one vowel
// away. The factor, the consonant cost and the drop above were chosen on the development split of
// bench/spell_heldout_bench, never on its measurement text.
constexpr qint64 proxyFactor = 2;

constexpr std::array<std::pair<char32_t, char32_t>, 4> ejectivePairs
    = {{{0x1240, 0x12A8}, {0x1320, 0x1270}, {0x1328, 0x1278}, {0x1330, 0x1350}}};

char32_t ejectivePartnerRow(char32_t rowBase)
{
    for (const auto& [a, b] : ejectivePairs) {
        if (rowBase == a)
            return b;
        if (rowBase == b)
            return a;
    }
    return 0;
}

qint64 score(qint64 base, qint64 rank)
{
    // Weights come from a data file; keep absurd ones from overflowing.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / (2 * rankFactor);
    return base - rankFactor * std::clamp(rank, -limit, limit);
}

using Candidate = CandidateGenerator::Candidate;

// One word's search: every step offers proposals, and a proposal offered twice keeps its best
// score and its highest trust.
class Search {
public:
    Search(const SpellResources& resources, const CandidateGenerator::Acceptance& accepts, std::u32string_view word)
        : m_resources(resources)
        , m_accepts(accepts)
        , m_word(word)
    {
    }

    void lexiconSpelling();
    void singleSyllableEdits();
    void insertions();
    void splits();
    std::vector<Candidate> best() const;

private:
    // How far a proposal is trusted, and the bonus subtracted from its score: the attested frequency
    // proxy. Worked out once per proposal.
    struct Value {
        qint64 rank = 0;
        qint64 bonus = 0;
    };

    void keep(std::u32string text, qint64 value, qint64 trust);
    void propose(qint64 cost);
    std::optional<Value> valueOf(std::uint64_t hash);
    bool hasReviewedStem();
    void replaceSyllable(size_t i, char32_t with, qint64 cost);

    const SpellResources& m_resources;
    const CandidateGenerator::Acceptance& m_accepts;
    std::u32string_view m_word;
    std::unordered_map<std::u32string, std::pair<qint64, qint64>> m_scores; // score, rank
    std::unordered_map<std::u32string, Value> m_values;
    std::vector<StemAnalysis::Slice> m_slices;
    std::u32string m_proposal; // the edit being tried, reused to spare allocations
};

void Search::keep(std::u32string text, qint64 value, qint64 trust)
{
    auto [it, inserted] = m_scores.try_emplace(std::move(text), value, trust);
    if (!inserted)
        it->second = {std::min(it->second.first, value), std::max(it->second.second, trust)};
}

// The canonical spelling of the stem, affixes kept: the first prefix/suffix split that names one the
// checker accepts (with the form table, a two-syllable stem with affixes must be attested).
void Search::lexiconSpelling()
{
    std::vector<std::u32string_view> prefixes {U""};
    for (std::u32string_view p : StemAnalysis::nounPrefixes())
        prefixes.push_back(p);
    for (std::u32string_view prefix : prefixes) {
        if (!m_word.starts_with(prefix))
            continue;
        const std::u32string_view rest = m_word.substr(prefix.size());
        std::vector<std::u32string_view> suffixes {U""};
        for (std::u32string_view s : StemAnalysis::nounSuffixes())
            if (s.size() < rest.size() && rest.ends_with(s))
                suffixes.push_back(s);
        for (std::u32string_view suffix : suffixes) {
            const std::u32string_view stem = rest.substr(0, rest.size() - suffix.size());
            if (stem.size() < 2)
                continue;
            const std::u32string* canonical = m_resources.canonicalSpelling(stem);
            if (!canonical || *canonical == stem)
                continue;
            std::u32string candidate(prefix);
            candidate += *canonical;
            candidate += suffix;
            if (!m_accepts(candidate))
                continue;
            const qint64 r = m_resources.rank(candidate);
            keep(std::move(candidate), lexiconScore, r);
            return;
        }
    }
}

bool Search::hasReviewedStem()
{
    StemAnalysis::slices(m_proposal, false, m_slices);
    for (const StemAnalysis::Slice& slice : m_slices)
        if (slice.end - slice.start >= 2 && m_resources.reviewedHashes().contains(StemAnalysis::hash(m_proposal, slice))
            && m_resources.weight(StemAnalysis::text(m_proposal, slice)))
            return true;
    return false;
}

// Nothing when the proposal is neither a reviewed word nor an attested form: the checker would
// flag it.
std::optional<Search::Value> Search::valueOf(std::uint64_t hash)
{
    const bool reviewedWord = m_resources.isReviewed(m_proposal, hash);
    if (!reviewedWord && !m_resources.isAttested(m_proposal, hash))
        return std::nullopt;
    Value value;
    if (reviewedWord)
        value.rank = m_resources.rank(m_proposal);
    else if (hasReviewedStem())
        value.rank = std::max(attestedRank, m_resources.rank(m_proposal) - stemFormDrop);
    const auto proxy = m_resources.attestedForms().weight(hash);
    if (proxy)
        value.bonus = proxyFactor * *proxy;
    if (value.rank == 0 && proxy)
        value.rank = attestedRank;
    return value;
}

// Edits are validated before anything is ranked; most fail on the hash pre-test or the filter.
void Search::propose(qint64 cost)
{
    if (m_proposal == m_word)
        return;
    auto it = m_values.find(m_proposal);
    if (it == m_values.end()) {
        const auto value = valueOf(Ethiopic::scalarHash(m_proposal));
        if (!value)
            return;
        it = m_values.emplace(m_proposal, *value).first;
    }
    keep(m_proposal, score(cost, it->second.rank) - it->second.bonus, it->second.rank);
}

void Search::replaceSyllable(size_t i, char32_t with, qint64 cost)
{
    m_proposal.assign(m_word);
    m_proposal[i] = with;
    propose(cost);
}

void Search::singleSyllableEdits()
{
    const size_t n = m_word.size();
    for (size_t i = 0; i < n; ++i) {
        const char32_t x = m_word[i];
        const char32_t base = Ethiopic::rowBase(x);
        for (char32_t v = base; v <= base + 7; ++v) {
            if (v != x && Ethiopic::isAssignedSyllable(v) && Ethiopic::fold(v) != Ethiopic::fold(x))
                replaceSyllable(i, v, vowelOrderCost);
        }
        // Another consonant with the same vowel: a neighbouring key or a sound heard wrongly. Rows of
        // the same sound are spelling variants, and the ejective partner is proposed below.
        const int order = Ethiopic::vowelOrder(x);
        for (char32_t row = Ethiopic::first; row <= Ethiopic::last; row += 8) {
            const char32_t v = row + char32_t(order);
            if (row != base && row != ejectivePartnerRow(base) && Ethiopic::isAssignedSyllable(v)
                && Ethiopic::fold(v) != Ethiopic::fold(x))
                replaceSyllable(i, v, consonantCost);
        }
        if (const char32_t partner = ejectivePartnerRow(base)) {
            const char32_t v = partner + (x - base);
            if (Ethiopic::isAssignedSyllable(v))
                replaceSyllable(i, v, ejectiveCost);
        }
        if (i >= 1 && i + 2 < n) {
            m_proposal.assign(m_word);
            m_proposal.erase(i, 1);
            propose(deletionCost);
        }
        if (i + 1 < n && m_word[i + 1] != x) {
            m_proposal.assign(m_word);
            std::swap(m_proposal[i], m_proposal[i + 1]);
            propose(transpositionCost);
        }
    }
}

void Search::insertions()
{
    for (size_t i = 0; i <= m_word.size(); ++i) {
        m_proposal.assign(m_word);
        m_proposal.insert(m_proposal.begin() + std::ptrdiff_t(i), U'\0');
        for (char32_t a : m_resources.alphabet()) {
            m_proposal[i] = a;
            propose(insertionCost);
        }
    }
}

// Two well-weighted reviewed words run together.
void Search::splits()
{
    const size_t n = m_word.size();
    if (n < 4)
        return;
    for (size_t left = 2; left <= n - 2; ++left) {
        const auto a = m_resources.weight(m_word.substr(0, left));
        const auto b = m_resources.weight(m_word.substr(left));
        if (a && b && *a >= splitWeight && *b >= splitWeight) {
            std::u32string text(m_word.substr(0, left));
            text += U' ';
            text += m_word.substr(left);
            const qint64 r = m_resources.rank(text);
            keep(std::move(text), score(splitCost, r), r);
        }
    }
}

std::vector<Candidate> Search::best() const
{
    std::vector<Candidate> out;
    out.reserve(m_scores.size());
    for (const auto& [text, value] : m_scores)
        out.push_back({text, value.first, value.second});
    std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
        return a.score != b.score ? a.score < b.score : a.text < b.text;
    });
    if (out.size() > size_t(CandidateGenerator::maxCandidates))
        out.resize(size_t(CandidateGenerator::maxCandidates));
    return out;
}

} // namespace

CandidateGenerator::CandidateGenerator(const SpellResources& resources, Acceptance accepts)
    : m_resources(resources)
    , m_accepts(std::move(accepts))
{
}

std::vector<CandidateGenerator::Candidate> CandidateGenerator::ranked(std::u32string_view word) const
{
    Search search(m_resources, m_accepts, word);
    search.lexiconSpelling();
    search.singleSyllableEdits();
    search.insertions();
    search.splits();
    return search.best();
}
