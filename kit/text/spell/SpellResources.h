#pragma once

#include "kit/core/Result.h"
#include "kit/text/spell/AttestedForms.h"
#include "kit/text/spell/Bloom.h"
#include "kit/text/spell/HashSet64.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QDir;

// The vocabulary the spell checker works from, as shipped in four files: reviewed words with their
// weights, canonical spellings by fold, the attested-word filter and, optionally, the table of
// attested forms worth proposing. Loading parses them and builds the lookups the checker and its
// candidate generator use on every word. Immutable once loaded; safe to share between threads.
class SpellResources {
public:
    struct LoadError {
        enum class Kind { missingFile, badFormat };
        Kind kind = Kind::missingFile;
        QString file; // "am_reviewed.tsv", "am_lexicon.tsv", "am_attested.bloom" or "am_forms.bin"

        // Never shown in the interface (a failed load only hides spelling marks); for logs and tools.
        QString description() const;
        bool operator==(const LoadError&) const = default;
    };

    static constexpr char reviewedFile[] = "am_reviewed.tsv";
    static constexpr char lexiconFile[] = "am_lexicon.tsv";
    static constexpr char attestedFile[] = "am_attested.bloom";
    // Optional: without it only reviewed words and their attested inflections are proposed.
    static constexpr char formsFile[] = "am_forms.bin";

    // Loads the resource files of a folder; the first file missing or damaged, in the order above,
    // is the error.
    static Result<SpellResources, LoadError> load(const QString& directory);
    // The first folder holding the shipped resources: share/meravox/spell beside the executable's
    // folder (installed, and mirrored in the build tree), then the XDG data folders, then the
    // install prefix. Empty when none has them.
    static QString directory();

    // The reviewed weight of a word; nothing when it is not reviewed.
    std::optional<qint64> weight(std::u32string_view text) const;
    bool isReviewed(std::u32string_view text, std::uint64_t hash) const;
    // In the attested filter and, where the form table is shipped, in the table too: the table
    // rules out the filter's false positives.
    bool isAttested(std::u32string_view text, std::uint64_t hash) const;
    // The one canonical spelling of the stem's fold; nothing when the lexicon names none or several.
    const std::u32string* canonicalSpelling(std::u32string_view stem) const;
    // The largest reviewed weight of the text's space-separated parts or of their noun-level stems.
    qint64 rank(std::u32string_view text) const;

    const QHash<QString, qint64>& reviewed() const { return m_reviewed; }
    const QHash<QString, QString>& lexByFold() const { return m_lexByFold; }
    // The syllables of the reviewed words, each once, ascending: what an insertion may add.
    const std::vector<char32_t>& alphabet() const { return m_alphabet; }
    const Bloom& attested() const { return m_attested; }
    const HashSet64& reviewedHashes() const { return m_reviewedHashes; }
    const AttestedForms& attestedForms() const { return m_forms; }

private:
    SpellResources() = default;

    std::optional<LoadError> readReviewed(const QDir& dir);
    std::optional<LoadError> readLexicon(const QDir& dir);
    std::optional<LoadError> readAttested(const QDir& dir);
    std::optional<LoadError> readForms(const QDir& dir);
    void buildLookups();

    QHash<QString, qint64> m_reviewed;
    QHash<QString, QString> m_lexByFold;
    std::vector<char32_t> m_alphabet;
    Bloom m_attested;
    AttestedForms m_forms;
    HashSet64 m_reviewedHashes;
    // The reviewed words and the lexicon as scalar strings, so candidates are looked up without
    // building a QString.
    std::unordered_map<std::u32string, qint64> m_weights;
    std::unordered_map<std::u32string, std::u32string> m_lexicon;
};
