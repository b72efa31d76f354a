/*
 * Loads the spelling vocabulary from a folder and builds its lookups. load reads the four files in
 * a fixed order (reviewed table, lexicon, attested filter, then the optional form table) and stops
 * at the first one that is missing or malformed. Only after all four succeed does buildLookups
 * turn the QString tables into scalar-string maps, a hash set and a syllable alphabet. The query
 * methods read only what buildLookups built, together with the parsed filter and form table.
 */
#include "kit/text/spell/SpellResources.h"

#include "kit/text/spell/Ethiopic.h"
#include "kit/text/spell/StemAnalysis.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>

namespace {

using Kind = SpellResources::LoadError::Kind;

// Yields the fields only when the tab split gives exactly `count` of them. With KeepEmptyParts,
// "word\t\t5" still has three fields (the middle one empty); with SkipEmptyParts, doubled tabs
// collapse into one.
std::optional<QStringList> splitFields(const QString& line, Qt::SplitBehavior behaviour, qsizetype count)
{
    QStringList fields = line.split(QLatin1Char('\t'), behaviour);
    if (fields.size() != count)
        return std::nullopt;
    return fields;
}

// Accepts an optional sign followed by ASCII digits and nothing else, so "+12" gives 12, while
// "-", "", " 7" and "1e3" give nothing. A value outside qint64 makes toLongLong fail, which also
// gives nothing.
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

// The lines of a table, without empty lines and # comments.
QStringList tableLines(const QByteArray& bytes)
{
    // Only lines whose very first character is '#' count as comments; runs of newlines collapse,
    // so blank lines vanish.
    QStringList lines;
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1Char('#')))
            lines.append(line);
    return lines;
}

// Pairs a kind with one of the file-name constants, which is what description later prints.
SpellResources::LoadError error(Kind kind, const char* file)
{
    return {kind, QLatin1String(file)};
}

} // namespace

// Every kind other than missingFile reads as damaged.
QString SpellResources::LoadError::description() const
{
    return kind == Kind::missingFile ? QStringLiteral("Spelling resource %1 cannot be read").arg(file)
                                     : QStringLiteral("Spelling resource %1 is damaged").arg(file);
}

// The readers run in file order and each returns at its first error, so later files are never
// opened once one fails and a partly filled object is never returned.
Result<SpellResources, SpellResources::LoadError> SpellResources::load(const QString& directory)
{
    const QDir dir(directory);
    SpellResources resources;
    if (auto failed = resources.readReviewed(dir))
        return *failed;
    if (auto failed = resources.readLexicon(dir))
        return *failed;
    if (auto failed = resources.readAttested(dir))
        return *failed;
    if (auto failed = resources.readForms(dir))
        return *failed;
    resources.buildLookups();
    return resources;
}

// Lines of word, note and integer weight; a word listed twice keeps its last weight.
std::optional<SpellResources::LoadError> SpellResources::readReviewed(const QDir& dir)
{
    const auto bytes = readAll(dir.filePath(QLatin1String(reviewedFile)));
    if (!bytes)
        return error(Kind::missingFile, reviewedFile);
    for (const QString& line : tableLines(*bytes)) {
        // Fields are kept even when empty, so the middle note may be blank, but the weight must
        // parse. When there are not three fields, `weight` becomes nothing and the line fails the
        // same check.
        const auto fields = splitFields(line, Qt::KeepEmptyParts, 3);
        const auto weight = fields ? parseInteger(fields->at(2)) : std::nullopt;
        if (!weight)
            return error(Kind::badFormat, reviewedFile);
        // QHash::insert replaces an existing entry, which is why a repeated word keeps its last
        // weight.
        m_reviewed.insert(fields->at(0), *weight);
    }
    return std::nullopt;
}

// Lines of word and tag. A fold names a spelling only when exactly one canonical word and nothing
// else reaches it.
std::optional<SpellResources::LoadError> SpellResources::readLexicon(const QDir& dir)
{
    const auto bytes = readAll(dir.filePath(QLatin1String(lexiconFile)));
    if (!bytes)
        return error(Kind::missingFile, lexiconFile);
    QStringList canonical;
    QStringList others;
    for (const QString& line : tableLines(*bytes)) {
        // Empty fields are skipped here, so a line holding only a word, or a word and stray tabs,
        // fails the count. Any tag other than "canonical" counts as "other".
        const auto fields = splitFields(line, Qt::SkipEmptyParts, 2);
        if (!fields)
            return error(Kind::badFormat, lexiconFile);
        (fields->at(1) == QLatin1String("canonical") ? canonical : others).append(fields->at(0));
    }

    // Canonical words are grouped by fold; because each group is a set, a canonical word listed
    // twice still counts once. Example: if canonical A and B share a fold, that fold is left out;
    // if A is alone but some non-canonical C folds to the same key, it is blocked; only A alone
    // maps the fold to A.
    QHash<QString, QSet<QString>> byFold;
    for (const QString& word : std::as_const(canonical))
        byFold[Ethiopic::fold(word)].insert(word);
    QSet<QString> blocked;
    for (const QString& word : std::as_const(others))
        blocked.insert(Ethiopic::fold(word));
    for (auto it = byFold.cbegin(); it != byFold.cend(); ++it)
        if (it.value().size() == 1 && !blocked.contains(it.key()))
            m_lexByFold.insert(it.key(), *it.value().cbegin());
    return std::nullopt;
}

std::optional<SpellResources::LoadError> SpellResources::readAttested(const QDir& dir)
{
    const auto bytes = readAll(dir.filePath(QLatin1String(attestedFile)));
    if (!bytes)
        return error(Kind::missingFile, attestedFile);
    // A filter that is present but fails to parse is damage, not absence.
    auto bloom = Bloom::parse(*bytes);
    if (!bloom)
        return error(Kind::badFormat, attestedFile);
    m_attested = std::move(*bloom);
    return std::nullopt;
}

std::optional<SpellResources::LoadError> SpellResources::readForms(const QDir& dir)
{
    const QString path = dir.filePath(QLatin1String(formsFile));
    // An absent form table is no error and leaves m_forms as default-constructed; a table that
    // exists but cannot be opened is reported as missingFile.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const auto bytes = readAll(path);
    if (!bytes)
        return error(Kind::missingFile, formsFile);
    auto forms = AttestedForms::parse(*bytes);
    if (!forms)
        return error(Kind::badFormat, formsFile);
    m_forms = std::move(*forms);
    return std::nullopt;
}

void SpellResources::buildLookups()
{
    // Each reviewed word is converted to scalars once and feeds three lookups: its assigned
    // syllables go into the alphabet, its scalar hash into the pre-test set, and the word itself
    // into the weight map.
    m_weights.reserve(size_t(m_reviewed.size()));
    m_reviewedHashes.reserve(size_t(m_reviewed.size()));
    for (auto it = m_reviewed.cbegin(); it != m_reviewed.cend(); ++it) {
        std::u32string word = Ethiopic::scalars(it.key());
        for (char32_t c : word)
            if (Ethiopic::isAssignedSyllable(c))
                m_alphabet.push_back(c);
        m_reviewedHashes.insert(Ethiopic::scalarHash(word));
        m_weights.emplace(std::move(word), it.value());
    }
    // Sorting then unique leaves each syllable once in ascending order, the order the header
    // promises.
    std::sort(m_alphabet.begin(), m_alphabet.end());
    m_alphabet.erase(std::unique(m_alphabet.begin(), m_alphabet.end()), m_alphabet.end());
    // The lexicon is keyed by the fold in scalar form, which matches canonicalSpelling folding its
    // stem before looking it up.
    for (auto it = m_lexByFold.cbegin(); it != m_lexByFold.cend(); ++it)
        m_lexicon.emplace(Ethiopic::scalars(it.key()), Ethiopic::scalars(it.value()));
}

// The application path is tried only when a QCoreApplication exists, because applicationDirPath
// needs one.
QString SpellResources::directory()
{
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates.append(QCoreApplication::applicationDirPath() + QLatin1String("/../share/meravox/spell"));
    candidates.append(QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("meravox/spell"), QStandardPaths::LocateDirectory));
    candidates.append(QStringLiteral(MERAVOX_SPELL_INSTALL_DIR));
    // Only the reviewed table is checked for, so a folder that has it but lacks another file is
    // still chosen, and load then names that missing file.
    for (const QString& dir : std::as_const(candidates))
        if (QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(reviewedFile)))
            return QDir::cleanPath(dir);
    return {};
}

std::optional<qint64> SpellResources::weight(std::u32string_view text) const
{
    // A u32string key is built on every call; isReviewed avoids this for most misses by testing
    // the hash first.
    const auto it = m_weights.find(std::u32string(text));
    if (it == m_weights.end())
        return std::nullopt;
    return it->second;
}

// The hash must be Ethiopic::scalarHash of `text`, the value buildLookups inserted; any other hash
// turns a reviewed word into a miss.
bool SpellResources::isReviewed(std::u32string_view text, std::uint64_t hash) const
{
    // Most proposals fail the hash pre-test without building a key.
    return m_reviewedHashes.contains(hash) && weight(text);
}

bool SpellResources::isAttested(std::u32string_view text, std::uint64_t hash) const
{
    // When no form table was shipped (size 0), the filter decides alone; otherwise the table must
    // also hold the hash.
    return m_attested.containsScalars(text) && (m_forms.size() == 0 || m_forms.weight(hash));
}

const std::u32string* SpellResources::canonicalSpelling(std::u32string_view stem) const
{
    // The pointer refers into m_lexicon and stays valid for as long as these resources live.
    const auto it = m_lexicon.find(Ethiopic::fold(stem));
    return it == m_lexicon.end() ? nullptr : &it->second;
}

// Example: for "A  B", where A weighs 5 and B has no weight of its own but one of its noun-level
// variants weighs 9, the double space is skipped, B ranks 9, and the result is 9.
qint64 SpellResources::rank(std::u32string_view text) const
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
        // Only noun-level variants (verbal false) are tried, and only when the part itself has no
        // weight; the best of their weights is kept.
        if (!partRank)
            for (const std::u32string& v : StemAnalysis::variants(part, false))
                if (const auto w = weight(v))
                    partRank = std::max(partRank.value_or(*w), *w);
        // A part with no weight and no weighted variant counts as 0, and text that is empty or
        // only spaces returns 0.
        best = std::max(best.value_or(partRank.value_or(0)), partRank.value_or(0));
    }
    return best.value_or(0);
}
