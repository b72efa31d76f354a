#include "kit/text/spell/AmharicSpellChecker.h"

#include "kit/store/UserWords.h"
#include "kit/text/LearnedCorrections.h"
#include "kit/text/spell/Ethiopic.h"
#include "kit/text/spell/SpellCheckerLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <limits>

namespace {

using Ethiopic::scalars;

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
constexpr qint64 trustedRank = 7; // a best proposal ranked this low is not worth a flag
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
// With the form table shipped, an attested stem excuses an unattested form only when it has a
// family of its own: a stray form of the list (ከፍተኝ, ወረቀ) would excuse slips of common words.
constexpr int stemProxyFloor = 20;

constexpr int maxSuggestions = 3;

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

qint64 score(qint64 base, qint64 rank)
{
    // Weights come from a data file; keep absurd ones from overflowing.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / (2 * rankFactor);
    return base - rankFactor * std::clamp(rank, -limit, limit);
}

std::optional<QStringList> splitFields(const QString& line, Qt::SplitBehavior behaviour, qsizetype count)
{
    QStringList fields = line.split(QLatin1Char('\t'), behaviour);
    if (fields.size() != count)
        return std::nullopt;
    return fields;
}

std::optional<qint64> parseInteger(const QString& field)
{
    qsizetype i = 0;
    if (i < field.size() && (field[i] == QLatin1Char('+') || field[i] == QLatin1Char('-')))
        ++i;
    if (i == field.size())
        return std::nullopt;
    for (qsizetype j = i; j < field.size(); ++j)
        if (field[j] < QLatin1Char('0') || field[j] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 value = field.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Whole file or nothing when it cannot be read.
std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QStringList tableLines(const QByteArray& bytes)
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1Char('#')))
            lines.append(line);
    return lines;
}

bool isAsciiAlnum(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9');
}

} // namespace

QString AmharicSpellChecker::LoadError::description() const
{
    return kind == Kind::missingFile ? QStringLiteral("Spelling resource %1 cannot be read").arg(file)
                                     : QStringLiteral("Spelling resource %1 is damaged").arg(file);
}

Result<std::shared_ptr<const AmharicSpellChecker>, AmharicSpellChecker::LoadError> AmharicSpellChecker::load(
    const QString& resourceDirectory)
{
    using Kind = LoadError::Kind;
    const QDir dir(resourceDirectory);
    std::shared_ptr<AmharicSpellChecker> checker(new AmharicSpellChecker);

    const auto reviewedBytes = readAll(dir.filePath(QLatin1String(reviewedFile)));
    if (!reviewedBytes)
        return LoadError {Kind::missingFile, QLatin1String(reviewedFile)};
    for (const QString& line : tableLines(*reviewedBytes)) {
        const auto fields = splitFields(line, Qt::KeepEmptyParts, 3);
        const auto weight = fields ? parseInteger(fields->at(2)) : std::nullopt;
        if (!weight)
            return LoadError {Kind::badFormat, QLatin1String(reviewedFile)};
        checker->m_reviewed.insert(fields->at(0), *weight);
    }

    const auto lexiconBytes = readAll(dir.filePath(QLatin1String(lexiconFile)));
    if (!lexiconBytes)
        return LoadError {Kind::missingFile, QLatin1String(lexiconFile)};
    QStringList canonical;
    QStringList others;
    for (const QString& line : tableLines(*lexiconBytes)) {
        const auto fields = splitFields(line, Qt::SkipEmptyParts, 2);
        if (!fields)
            return LoadError {Kind::badFormat, QLatin1String(lexiconFile)};
        (fields->at(1) == QLatin1String("canonical") ? canonical : others).append(fields->at(0));
    }

    // A fold names a spelling only when exactly one canonical word and nothing else reaches it.
    QHash<QString, QSet<QString>> byFold;
    for (const QString& word : std::as_const(canonical))
        byFold[Ethiopic::fold(word)].insert(word);
    QSet<QString> blocked;
    for (const QString& word : std::as_const(others))
        blocked.insert(Ethiopic::fold(word));
    for (auto it = byFold.cbegin(); it != byFold.cend(); ++it)
        if (it.value().size() == 1 && !blocked.contains(it.key()))
            checker->m_lexByFold.insert(it.key(), *it.value().cbegin());

    std::vector<char32_t> alphabet;
    for (auto it = checker->m_reviewed.cbegin(); it != checker->m_reviewed.cend(); ++it) {
        const std::u32string word = scalars(it.key());
        for (char32_t c : word)
            if (Ethiopic::isAssignedSyllable(c))
                alphabet.push_back(c);
    }
    std::sort(alphabet.begin(), alphabet.end());
    alphabet.erase(std::unique(alphabet.begin(), alphabet.end()), alphabet.end());
    checker->m_alphabet = std::move(alphabet);

    const auto bloomBytes = readAll(dir.filePath(QLatin1String(attestedFile)));
    if (!bloomBytes)
        return LoadError {Kind::missingFile, QLatin1String(attestedFile)};
    auto bloom = Bloom::parse(*bloomBytes);
    if (!bloom)
        return LoadError {Kind::badFormat, QLatin1String(attestedFile)};
    checker->m_attested = std::move(*bloom);

    const QString formsPath = dir.filePath(QLatin1String(formsFile));
    if (QFileInfo::exists(formsPath)) {
        const auto formBytes = readAll(formsPath);
        if (!formBytes)
            return LoadError {Kind::missingFile, QLatin1String(formsFile)};
        auto forms = AttestedForms::parse(*formBytes);
        if (!forms)
            return LoadError {Kind::badFormat, QLatin1String(formsFile)};
        checker->m_forms = std::move(*forms);
    }

    checker->m_weights.reserve(size_t(checker->m_reviewed.size()));
    checker->m_reviewedHashes.reserve(size_t(checker->m_reviewed.size()));
    for (auto it = checker->m_reviewed.cbegin(); it != checker->m_reviewed.cend(); ++it) {
        std::u32string word = scalars(it.key());
        checker->m_reviewedHashes.insert(Ethiopic::scalarHash(word));
        checker->m_weights.emplace(std::move(word), it.value());
    }
    for (auto it = checker->m_lexByFold.cbegin(); it != checker->m_lexByFold.cend(); ++it)
        checker->m_lexicon.emplace(scalars(it.key()), scalars(it.value()));

    return std::shared_ptr<const AmharicSpellChecker>(std::move(checker));
}

QString AmharicSpellChecker::resourceDirectory()
{
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates.append(QCoreApplication::applicationDirPath() + QLatin1String("/../share/meravox/spell"));
    candidates.append(QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("meravox/spell"), QStandardPaths::LocateDirectory));
    candidates.append(QStringLiteral(MERAVOX_SPELL_INSTALL_DIR));
    for (const QString& dir : std::as_const(candidates))
        if (QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(reviewedFile)))
            return QDir::cleanPath(dir);
    return {};
}

QCoro::Task<std::shared_ptr<const AmharicSpellChecker>> AmharicSpellChecker::shared()
{
    static SpellCheckerLoader loader(&AmharicSpellChecker::resourceDirectory);
    co_return co_await loader.checker();
}

std::optional<qint64> AmharicSpellChecker::weight(std::u32string_view text) const
{
    const auto it = m_weights.find(std::u32string(text));
    if (it == m_weights.end())
        return std::nullopt;
    return it->second;
}

bool AmharicSpellChecker::isAttested(std::u32string_view proposal, std::uint64_t hash) const
{
    // The form table rules out the filter's false positives, where it is shipped.
    return m_attested.containsScalars(proposal) && (m_forms.size() == 0 || m_forms.weight(hash));
}

bool AmharicSpellChecker::hasReviewedStem(std::u32string_view proposal, std::vector<Slice>& scratch) const
{
    StemAnalysis::slices(proposal, false, scratch);
    for (const Slice& slice : scratch)
        if (slice.end - slice.start >= 2 && m_reviewedHashes.contains(StemAnalysis::hash(proposal, slice))
            && weight(StemAnalysis::text(proposal, slice)))
            return true;
    return false;
}

qint64 AmharicSpellChecker::rank(std::u32string_view text) const
{
    std::optional<qint64> best;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == U' ') {
            ++i;
            continue;
        }
        const size_t end = std::min(text.find(U' ', i), text.size());
        const std::u32string_view part = text.substr(i, end - i);
        i = end;
        std::optional<qint64> partRank = weight(part);
        if (!partRank)
            for (const std::u32string& v : StemAnalysis::variants(part, false))
                if (const auto w = weight(v))
                    partRank = std::max(partRank.value_or(*w), *w);
        best = std::max(best.value_or(partRank.value_or(0)), partRank.value_or(0));
    }
    return best.value_or(0);
}

qint64 AmharicSpellChecker::rank(const QString& text) const
{
    return rank(scalars(text));
}

bool AmharicSpellChecker::isAcceptable(std::u32string_view word, const QString& text, const QSet<QString>& known) const
{
    if (known.contains(text) || weight(word))
        return true;
    // The form table rules out the filter's false positives here too (one slip in a thousand).
    if (word.size() >= 2 ? isAttested(word, Ethiopic::scalarHash(word)) : m_attested.contains(text))
        return true;
    for (const std::u32string& v : StemAnalysis::variants(word, true)) {
        const QString variant = Ethiopic::fromScalars(v);
        if (known.contains(variant))
            return true;
        if (v.size() < 2)
            continue;
        if (m_forms.size() == 0) {
            if (weight(v) || (v.size() > 2 && m_attested.contains(variant)))
                return true;
            continue;
        }
        // With the large form list shipped, most inflections are in the filter themselves, so a
        // stem, reviewed or attested, only excuses plain affixes and the definite article's vowel
        // on its last syllable: other restored vowels would excuse most vowel slips. A stem of
        // two syllables excuses nothing (ወይ + ሕም, ወ + ፍን + ም are slips of ወይንም).
        if (v.size() == 2 || !isPlainAffixStem(word, v))
            continue;
        if (weight(v))
            return true;
        const auto proxy = m_forms.weight(Ethiopic::scalarHash(v));
        if (proxy && *proxy >= stemProxyFloor && m_attested.contains(variant))
            return true;
    }
    return false;
}

bool AmharicSpellChecker::isAcceptable(const QString& word, const QSet<QString>& known) const
{
    return isAcceptable(scalars(word), word, known);
}

std::vector<AmharicSpellChecker::Candidate> AmharicSpellChecker::rankedCandidates(std::u32string_view w) const
{
    const size_t n = w.size();
    std::unordered_map<std::u32string, std::pair<qint64, qint64>> scores; // score, rank
    auto keep = [&](std::u32string text, qint64 value, qint64 trust) {
        auto [it, inserted] = scores.try_emplace(std::move(text), value, trust);
        if (!inserted)
            it->second = {std::min(it->second.first, value), std::max(it->second.second, trust)};
    };

    // The canonical spelling of the stem, affixes kept: the first prefix/suffix split that names one
    // the checker accepts (with the form table, a two-syllable stem with affixes must be attested).
    [&] {
        std::vector<std::u32string_view> prefixes {U""};
        for (std::u32string_view p : StemAnalysis::nounPrefixes())
            prefixes.push_back(p);
        for (std::u32string_view prefix : prefixes) {
            if (!w.starts_with(prefix))
                continue;
            const std::u32string_view rest = w.substr(prefix.size());
            std::vector<std::u32string_view> suffixes {U""};
            for (std::u32string_view s : StemAnalysis::nounSuffixes())
                if (s.size() < rest.size() && rest.ends_with(s))
                    suffixes.push_back(s);
            for (std::u32string_view suffix : suffixes) {
                const std::u32string_view stem = rest.substr(0, rest.size() - suffix.size());
                if (stem.size() < 2)
                    continue;
                const auto it = m_lexicon.find(Ethiopic::fold(stem));
                if (it != m_lexicon.end() && it->second != stem) {
                    std::u32string candidate(prefix);
                    candidate += it->second;
                    candidate += suffix;
                    if (!isAcceptable(candidate, Ethiopic::fromScalars(candidate), {}))
                        continue;
                    const qint64 r = rank(std::u32string_view(candidate));
                    keep(std::move(candidate), lexiconScore, r);
                    return;
                }
            }
        }
    }();

    // Edits are validated before anything is ranked; most fail on the hash pre-test or the filter.
    // A proposal is a reviewed word or an attested form, never a form the checker would flag.
    struct Value {
        qint64 rank = 0;
        qint64 bonus = 0; // subtracted from the score: the attested frequency proxy
    };
    std::unordered_map<std::u32string, Value> values;
    std::vector<Slice> scratch;
    std::u32string proposal;
    auto propose = [&](qint64 cost) {
        if (proposal == w)
            return;
        const std::uint64_t hash = Ethiopic::scalarHash(proposal);
        const bool reviewedWord = m_reviewedHashes.contains(hash) && weight(proposal);
        if (!reviewedWord && !isAttested(proposal, hash))
            return;
        auto it = values.find(proposal);
        if (it == values.end()) {
            Value value;
            if (reviewedWord)
                value.rank = rank(std::u32string_view(proposal));
            else if (hasReviewedStem(proposal, scratch))
                value.rank = std::max(attestedRank, rank(std::u32string_view(proposal)) - stemFormDrop);
            const auto proxy = m_forms.weight(hash);
            if (proxy)
                value.bonus = proxyFactor * *proxy;
            if (value.rank == 0 && proxy)
                value.rank = attestedRank;
            it = values.emplace(proposal, value).first;
        }
        keep(proposal, score(cost, it->second.rank) - it->second.bonus, it->second.rank);
    };

    for (size_t i = 0; i < n; ++i) {
        const char32_t x = w[i];
        const char32_t base = Ethiopic::rowBase(x);
        for (char32_t v = base; v <= base + 7; ++v) {
            if (v == x || !Ethiopic::isAssignedSyllable(v) || Ethiopic::fold(v) == Ethiopic::fold(x))
                continue;
            proposal.assign(w);
            proposal[i] = v;
            propose(vowelOrderCost);
        }
        // Another consonant with the same vowel: a neighbouring key or a sound heard wrongly. Rows of
        // the same sound are spelling variants, and the ejective partner is proposed below.
        const int order = Ethiopic::vowelOrder(x);
        for (char32_t row = Ethiopic::first; row <= Ethiopic::last; row += 8) {
            const char32_t v = row + char32_t(order);
            if (row == base || row == ejectivePartnerRow(base) || !Ethiopic::isAssignedSyllable(v)
                || Ethiopic::fold(v) == Ethiopic::fold(x))
                continue;
            proposal.assign(w);
            proposal[i] = v;
            propose(consonantCost);
        }
        if (const char32_t partner = ejectivePartnerRow(base)) {
            const char32_t v = partner + (x - base);
            if (Ethiopic::isAssignedSyllable(v)) {
                proposal.assign(w);
                proposal[i] = v;
                propose(ejectiveCost);
            }
        }
        if (i >= 1 && i + 2 < n) {
            proposal.assign(w);
            proposal.erase(i, 1);
            propose(deletionCost);
        }
        if (i + 1 < n && w[i + 1] != x) {
            proposal.assign(w);
            std::swap(proposal[i], proposal[i + 1]);
            propose(transpositionCost);
        }
    }

    for (size_t i = 0; i <= n; ++i) {
        proposal.assign(w);
        proposal.insert(proposal.begin() + std::ptrdiff_t(i), U'\0');
        for (char32_t a : m_alphabet) {
            proposal[i] = a;
            propose(insertionCost);
        }
    }

    if (n >= 4)
        for (size_t left = 2; left <= n - 2; ++left) {
            const auto a = weight(w.substr(0, left));
            const auto b = weight(w.substr(left));
            if (a && b && *a >= splitWeight && *b >= splitWeight) {
                std::u32string text(w.substr(0, left));
                text += U' ';
                text += w.substr(left);
                const qint64 r = rank(std::u32string_view(text));
                keep(std::move(text), score(splitCost, r), r);
            }
        }

    std::vector<Candidate> out;
    out.reserve(scores.size());
    for (auto& [text, value] : scores)
        out.push_back({text, value.first, value.second});
    std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
        return a.score != b.score ? a.score < b.score : a.text < b.text;
    });
    if (out.size() > size_t(maxSuggestions))
        out.resize(size_t(maxSuggestions));
    return out;
}

std::optional<QStringList> AmharicSpellChecker::suggestions(
    std::u32string_view word, const QString& text, const QSet<QString>& known) const
{
    if (known.contains(text) || word.size() < 3 || isAcceptable(word, text, known))
        return std::nullopt;
    const std::vector<Candidate> candidates = rankedCandidates(word);
    if (candidates.empty() || candidates.front().rank <= trustedRank)
        return std::nullopt;
    QStringList out;
    for (const Candidate& c : candidates)
        out.append(Ethiopic::fromScalars(c.text));
    return out;
}

std::optional<QStringList> AmharicSpellChecker::suggestions(const QString& word, const QSet<QString>& known) const
{
    return suggestions(scalars(word), word, known);
}

QList<AmharicSpellChecker::Flag> AmharicSpellChecker::check(const QString& text, const QSet<QString>& known) const
{
    struct Scalar {
        char32_t value;
        qsizetype offset;
    };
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

QSet<QString> AmharicSpellChecker::knownWords()
{
    QSet<QString> known;
    const UserWords userWords = UserWords::load();
    for (const QString& word : userWords.dictionary)
        known.insert(word);
    for (const QString& word : userWords.keptSpellings)
        known.insert(word);
    for (const QString& word : LearnedCorrections::knownRightWords())
        known.insert(word);
    return known;
}

QStringList AmharicSpellChecker::keptWords()
{
    return UserWords::load().keptSpellings;
}

void AmharicSpellChecker::addKeptWord(const QString& word)
{
    UserWords::keepSpelling(word);
}

void AmharicSpellChecker::clearKeptWords()
{
    UserWords::clearKeptSpellings();
}
