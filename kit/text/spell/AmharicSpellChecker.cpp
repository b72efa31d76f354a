#include "kit/text/spell/AmharicSpellChecker.h"

#include "kit/text/spell/CandidateGenerator.h"
#include "kit/text/spell/Ethiopic.h"
#include "kit/text/spell/SpellCheckerLoader.h"
#include "kit/text/spell/StemAnalysis.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using Ethiopic::scalars;

constexpr qint64 trustedRank = 7; // a best proposal ranked this low is not worth a flag
// With the form table shipped, an attested stem excuses an unattested form only when it has a
// family of its own: a stray form of the list (ከፍተኝ, ወረቀ) would excuse slips of common words.
constexpr int stemProxyFloor = 20;

// `stem` stands in `word` as it is, or with its last syllable bare where `word` has the u vowel of
// the definite article there (ቤቱ for ቤት).
bool isPlainAffixStem(std::u32string_view word, std::u32string_view stem)
{
    if (stem.empty() || word.find(stem) != std::u32string_view::npos)
        return true;
    const std::u32string_view head = stem.substr(0, stem.size() - 1);
    const char32_t bare = stem.back();
    if (!Ethiopic::hasVowelOrder(bare, 5))
        return false;
    for (size_t at = word.find(head); at != std::u32string_view::npos; at = word.find(head, at + 1)) {
        const size_t last = at + head.size();
        if (last >= word.size())
            break;
        const char32_t c = word[last];
        if (Ethiopic::isAssignedSyllable(c) && Ethiopic::rowBase(c) == Ethiopic::rowBase(bare)
            && Ethiopic::vowelOrder(c) == 1)
            return true;
    }
    return false;
}

bool isAsciiAlnum(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9');
}

// A scalar of the text with its offset in UTF-16 units.
struct Scalar {
    char32_t value;
    qsizetype offset;
};

std::vector<Scalar> scalarsWithOffsets(const QString& text)
{
    std::vector<Scalar> all;
    all.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            all.push_back({QChar::surrogateToUcs4(u, text[i + 1].unicode()), i});
            ++i;
        } else {
            all.push_back({u, i});
        }
    }
    return all;
}

} // namespace

AmharicSpellChecker::AmharicSpellChecker(SpellResources resources)
    : m_resources(std::move(resources))
{
}

Result<std::shared_ptr<const AmharicSpellChecker>, AmharicSpellChecker::LoadError> AmharicSpellChecker::load(
    const QString& resourceDirectory)
{
    auto resources = SpellResources::load(resourceDirectory);
    if (!resources)
        return resources.error();
    return std::make_shared<const AmharicSpellChecker>(std::move(resources).value());
}

QCoro::Task<std::shared_ptr<const AmharicSpellChecker>> AmharicSpellChecker::shared()
{
    static SpellCheckerLoader loader(&SpellResources::directory);
    co_return co_await loader.checker();
}

qint64 AmharicSpellChecker::rank(const QString& text) const
{
    return m_resources.rank(scalars(text));
}

// With the large form list shipped, most inflections are in the filter themselves, so a stem,
// reviewed or attested, only excuses plain affixes and the definite article's vowel on its last
// syllable: other restored vowels would excuse most vowel slips. A stem of two syllables excuses
// nothing (ወይ + ሕም, ወ + ፍን + ም are slips of ወይንም).
bool AmharicSpellChecker::isExcusedByStem(
    std::u32string_view word, std::u32string_view stem, const QString& stemText) const
{
    if (stem.size() < 2)
        return false;
    const Bloom& attested = m_resources.attested();
    if (m_resources.attestedForms().size() == 0)
        return m_resources.weight(stem) || (stem.size() > 2 && attested.contains(stemText));
    if (stem.size() == 2 || !isPlainAffixStem(word, stem))
        return false;
    if (m_resources.weight(stem))
        return true;
    const auto proxy = m_resources.attestedForms().weight(Ethiopic::scalarHash(stem));
    return proxy && *proxy >= stemProxyFloor && attested.contains(stemText);
}

bool AmharicSpellChecker::isAcceptable(std::u32string_view word, const QString& text, const QSet<QString>& known) const
{
    if (known.contains(text) || m_resources.weight(word))
        return true;
    // The form table rules out the filter's false positives here too (one slip in a thousand).
    if (word.size() >= 2 ? m_resources.isAttested(word, Ethiopic::scalarHash(word))
                         : m_resources.attested().contains(text))
        return true;
    for (const std::u32string& stem : StemAnalysis::variants(word, true)) {
        const QString stemText = Ethiopic::fromScalars(stem);
        if (known.contains(stemText) || isExcusedByStem(word, stem, stemText))
            return true;
    }
    return false;
}

bool AmharicSpellChecker::isAcceptable(const QString& word, const QSet<QString>& known) const
{
    return isAcceptable(scalars(word), word, known);
}

std::optional<QStringList> AmharicSpellChecker::suggestions(
    std::u32string_view word, const QString& text, const QSet<QString>& known) const
{
    if (known.contains(text) || word.size() < 3 || isAcceptable(word, text, known))
        return std::nullopt;
    const CandidateGenerator generator(m_resources,
        [this](std::u32string_view proposal) { return isAcceptable(proposal, Ethiopic::fromScalars(proposal), {}); });
    const std::vector<CandidateGenerator::Candidate> candidates = generator.ranked(word);
    if (candidates.empty() || candidates.front().rank <= trustedRank)
        return std::nullopt;
    QStringList out;
    for (const CandidateGenerator::Candidate& c : candidates)
        out.append(Ethiopic::fromScalars(c.text));
    return out;
}

std::optional<QStringList> AmharicSpellChecker::suggestions(const QString& word, const QSet<QString>& known) const
{
    return suggestions(scalars(word), word, known);
}

QList<AmharicSpellChecker::Flag> AmharicSpellChecker::check(const QString& text, const QSet<QString>& known) const
{
    const std::vector<Scalar> all = scalarsWithOffsets(text);
    QList<Flag> flags;
    std::u32string token;
    size_t i = 0;
    while (i < all.size()) {
        if (!Ethiopic::isWordScalar(all[i].value)) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < all.size() && Ethiopic::isWordScalar(all[i].value))
            ++i;
        // Part of a Latin word or a number (GPTሰላም, ሰላም4): not an Amharic word to judge.
        if ((start > 0 && isAsciiAlnum(all[start - 1].value)) || (i < all.size() && isAsciiAlnum(all[i].value)))
            continue;
        // Word scalars are all in the basic plane: one UTF-16 unit each.
        const qsizetype location = all[start].offset;
        const qsizetype length = qsizetype(i - start);
        token.clear();
        for (size_t j = start; j < i; ++j)
            token.push_back(all[j].value);
        const QString word = text.mid(location, length);
        if (auto proposals = suggestions(token, word, known))
            flags.append(Flag {location, length, word, *proposals});
    }
    return flags;
}
