#pragma once

#include "kit/core/Result.h"
#include "kit/text/spell/AttestedForms.h"
#include "kit/text/spell/Bloom.h"
#include "kit/text/spell/HashSet64.h"
#include "kit/text/spell/StemAnalysis.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Finds Amharic words it judges misspelt and proposes up to three corrections. A word is flagged
// only when no source of vocabulary knows it, no affix analysis reaches a known stem, and the best
// correction is itself well attested, so names and rare words are left alone. Immutable once
// loaded; safe to share between threads.
class AmharicSpellChecker {
public:
    using Slice = StemAnalysis::Slice;

    struct LoadError {
        enum class Kind { missingFile, badFormat };
        Kind kind = Kind::missingFile;
        QString file; // "am_reviewed.tsv", "am_lexicon.tsv", "am_attested.bloom" or "am_forms.bin"

        // Never shown in the interface (a failed load only hides spelling marks); for logs and tools.
        QString description() const;
        bool operator==(const LoadError&) const = default;
    };

    struct Flag {
        qsizetype location = 0; // UTF-16 code units
        qsizetype length = 0;
        QString word;
        QStringList suggestions; // 1 to 3, best first

        bool operator==(const Flag&) const = default;
    };

    static constexpr char reviewedFile[] = "am_reviewed.tsv";
    static constexpr char lexiconFile[] = "am_lexicon.tsv";
    static constexpr char attestedFile[] = "am_attested.bloom";
    // Optional: without it only reviewed words and their attested inflections are proposed.
    static constexpr char formsFile[] = "am_forms.bin";

    // Loads the resource files of a folder.
    static Result<std::shared_ptr<const AmharicSpellChecker>, LoadError> load(const QString& resourceDirectory);

    // The process's one checker, loaded once off the main thread; nothing when the resources are
    // missing or damaged, for the rest of the run.
    static QCoro::Task<std::shared_ptr<const AmharicSpellChecker>> shared();
    // The first folder holding the shipped resources: share/meravox/spell beside the executable's
    // folder (installed, and mirrored in the build tree), then the XDG data folders, then the
    // install prefix. Empty when none has them.
    static QString resourceDirectory();

    // Flags of the text, in text order.
    QList<Flag> check(const QString& text, const QSet<QString>& known) const;
    // Nothing when the word is acceptable, else 1 to 3 proposals.
    std::optional<QStringList> suggestions(const QString& word, const QSet<QString>& known) const;
    bool isAcceptable(const QString& word, const QSet<QString>& known) const;
    // The largest reviewed weight of the text's space-separated parts or of their noun-level stems.
    qint64 rank(const QString& text) const;

    // Personal dictionary, kept spellings and the right-hand words of learned corrections, read
    // afresh on every call.
    static QSet<QString> knownWords();
    static QStringList keptWords();
    static void addKeptWord(const QString& word);
    static void clearKeptWords();

    const QHash<QString, qint64>& reviewed() const { return m_reviewed; }
    const QHash<QString, QString>& lexByFold() const { return m_lexByFold; }
    const std::vector<char32_t>& alphabet() const { return m_alphabet; }
    const Bloom& attested() const { return m_attested; }
    const HashSet64& reviewedHashes() const { return m_reviewedHashes; }
    const AttestedForms& attestedForms() const { return m_forms; }

private:
    AmharicSpellChecker() = default;

    struct Candidate {
        std::u32string text;
        qint64 score = 0;
        qint64 rank = 0; // how far the proposal is trusted; 7 or less is not worth a flag
    };

    std::optional<qint64> weight(std::u32string_view text) const;
    bool hasReviewedStem(std::u32string_view proposal, std::vector<Slice>& scratch) const;
    bool isAttested(std::u32string_view proposal, std::uint64_t hash) const;
    qint64 rank(std::u32string_view text) const;
    bool isAcceptable(std::u32string_view word, const QString& text, const QSet<QString>& known) const;
    std::vector<Candidate> rankedCandidates(std::u32string_view word) const;
    std::optional<QStringList> suggestions(
        std::u32string_view word, const QString& text, const QSet<QString>& known) const;

    QHash<QString, qint64> m_reviewed;
    QHash<QString, QString> m_lexByFold;
    std::vector<char32_t> m_alphabet;
    Bloom m_attested;
    AttestedForms m_forms;
    HashSet64 m_reviewedHashes;
    // The reviewed words as scalar strings, so candidates are looked up without building a QString.
    std::unordered_map<std::u32string, qint64> m_weights;
    std::unordered_map<std::u32string, std::u32string> m_lexicon;
};
