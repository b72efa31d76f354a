#pragma once

#include "kit/text/spell/SpellResources.h"

#include <QtGlobal>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Proposes corrections of a word: the canonical spelling of its stem with its affixes kept, and the
// single edits (another vowel order, another consonant, the ejective partner, a deletion, a
// transposition, an insertion, a split in two) that land on a reviewed word or an attested form.
// Each is scored by the cost of its edit, lowered by how far the result is trusted and how common
// it is.
class CandidateGenerator {
public:
    struct Candidate {
        std::u32string text;
        qint64 score = 0; // lower is better
        qint64 rank = 0; // how far the proposal is trusted

        bool operator==(const Candidate&) const = default;
    };

    // Whether the checker, knowing none of the user's words, would accept a proposal: the stem's
    // canonical spelling is proposed only then.
    using Acceptance = std::function<bool(std::u32string_view)>;

    static constexpr int maxCandidates = 3;

    CandidateGenerator(const SpellResources& resources, Acceptance accepts);

    // The best proposals, at most maxCandidates: lowest score first, then code point order.
    std::vector<Candidate> ranked(std::u32string_view word) const;

private:
    const SpellResources& m_resources;
    Acceptance m_accepts;
};
