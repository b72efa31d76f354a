#include "kit/text/WordAlignment.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace WordAlignment {

namespace {

// Alignments larger than this (after the common prefix) are not computed: the table would take
// more memory and time than an edit of a transcript can justify.
constexpr qsizetype maxAlignmentCells = qsizetype(1) << 22;

std::unique_ptr<icu::BreakIterator> createWordIterator()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> created(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        created.reset();
    return created;
}

// One word-break iterator per thread: creating one costs far more than a short tokenisation.
icu::BreakIterator* wordIterator()
{
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = createWordIterator();
    return iterator.get();
}

// The two lists past their common prefix, with the table of longest common subsequence lengths of
// every pair of suffixes.
class Alignment {
public:
    Alignment(const QStringList& raw, const QStringList& edited, qsizetype prefix)
        : m_raw(raw)
        , m_edited(edited)
        , m_prefix(prefix)
        , m_rawSize(raw.size() - prefix)
        , m_editedSize(edited.size() - prefix)
        , m_table(size_t((m_rawSize + 1) * (m_editedSize + 1)), 0)
    {
        for (qsizetype i = m_rawSize - 1; i >= 0; --i) {
            for (qsizetype j = m_editedSize - 1; j >= 0; --j)
                at(i, j) = rawWord(i) == editedWord(j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        }
    }

    qsizetype rawSize() const { return m_rawSize; }
    qsizetype editedSize() const { return m_editedSize; }
    const QString& rawWord(qsizetype i) const { return m_raw[m_prefix + i]; }
    const QString& editedWord(qsizetype j) const { return m_edited[m_prefix + j]; }
    qint32 at(qsizetype i, qsizetype j) const { return m_table[size_t(i * (m_editedSize + 1) + j)]; }

private:
    qint32& at(qsizetype i, qsizetype j) { return m_table[size_t(i * (m_editedSize + 1) + j)]; }

    const QStringList& m_raw;
    const QStringList& m_edited;
    qsizetype m_prefix;
    qsizetype m_rawSize;
    qsizetype m_editedSize;
    std::vector<qint32> m_table;
};

// A step of the walk: a match carries its word; a replacement its two runs.
struct Step {
    bool match;
    QString word;
    QStringList rawRun;
    QStringList editedRun;
};

// Walks the table from the start, matching equal words, and on a tie dropping the raw word first.
std::vector<Step> walk(const Alignment& alignment)
{
    std::vector<Step> steps;
    QStringList pendingRaw;
    QStringList pendingEdited;
    const auto flush = [&] {
        if (!pendingRaw.isEmpty() || !pendingEdited.isEmpty())
            steps.push_back({false, {}, std::exchange(pendingRaw, {}), std::exchange(pendingEdited, {})});
    };
    const qsizetype a = alignment.rawSize();
    const qsizetype b = alignment.editedSize();
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a && j < b) {
        if (alignment.rawWord(i) == alignment.editedWord(j)) {
            flush();
            steps.push_back({true, alignment.rawWord(i), {}, {}});
            ++i;
            ++j;
        } else if (alignment.at(i + 1, j) < alignment.at(i, j + 1)) {
            pendingEdited.append(alignment.editedWord(j++));
        } else {
            pendingRaw.append(alignment.rawWord(i++));
        }
    }
    while (i < a)
        pendingRaw.append(alignment.rawWord(i++));
    while (j < b)
        pendingEdited.append(alignment.editedWord(j++));
    flush();
    return steps;
}

} // namespace

QList<Token> tokenize(const QString& text)
{
    QList<Token> tokens;
    if (text.isEmpty())
        return tokens;
    icu::BreakIterator* iterator = wordIterator();
    if (!iterator)
        return tokens;
    // ICU reads the QString's UTF-16 buffer in place; the iterator is re-pointed on every call.
    UErrorCode status = U_ZERO_ERROR;
    UText buffer = UTEXT_INITIALIZER;
    UText* utext = utext_openUChars(&buffer, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
    iterator->setText(utext, status);
    if (U_FAILURE(status)) {
        utext_close(utext);
        return tokens;
    }
    int32_t start = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
        if (end > start && iterator->getRuleStatus() >= UBRK_WORD_NONE_LIMIT)
            tokens.append({text.mid(start, end - start), start, end - start});
    }
    utext_close(utext);
    return tokens;
}

QStringList words(const QString& text)
{
    QStringList texts;
    const QList<Token> tokens = tokenize(text);
    texts.reserve(tokens.size());
    for (const Token& token : tokens)
        texts.append(token.text);
    return texts;
}

std::vector<Substitution> substitutions(const QStringList& raw, const QStringList& edited)
{
    // The walk always matches a common prefix first, so it is skipped without changing the result;
    // its last word is the context of a change right after it.
    qsizetype prefix = 0;
    while (prefix < raw.size() && prefix < edited.size() && raw[prefix] == edited[prefix])
        ++prefix;
    const qsizetype a = raw.size() - prefix;
    const qsizetype b = edited.size() - prefix;
    if (a == 0 && b == 0)
        return {};
    if ((a + 1) * (b + 1) > maxAlignmentCells)
        return {};
    const std::vector<Step> steps = walk(Alignment(raw, edited, prefix));

    std::vector<Substitution> found;
    std::optional<QString> lastMatch;
    if (prefix > 0)
        lastMatch = raw[prefix - 1];
    for (size_t k = 0; k < steps.size(); ++k) {
        const Step& step = steps[k];
        if (step.match) {
            lastMatch = step.word;
            continue;
        }
        if (step.rawRun.size() != 1 || step.editedRun.size() != 1 || step.rawRun[0] == step.editedRun[0])
            continue;
        LearnedCorrections::Context context {lastMatch, std::nullopt};
        if (k + 1 < steps.size() && steps[k + 1].match)
            context.next = steps[k + 1].word;
        found.push_back({step.rawRun[0], step.editedRun[0], std::move(context)});
    }
    return found;
}

} // namespace WordAlignment
