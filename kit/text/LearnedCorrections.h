#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Single-word substitutions learned from the user's edits of transcripts and re-applied to later
// ones. The model lives only in learned_model.json in the shared folder; every call reads it afresh.
namespace LearnedCorrections {

inline constexpr char fileName[] = "learned_model.json";
inline constexpr char backupFileName[] = "learned_model.json.bak";
inline constexpr int maxPairs = 500;
inline constexpr int maxContexts = 5;
// A pair is applied once it has been seen in more learning runs than this.
inline constexpr int applyAfterCount = 4;

struct Context {
    std::optional<QString> prev;
    std::optional<QString> next;

    bool operator==(const Context&) const = default;
};

struct Pair {
    QString wrong;
    QString right;
    QList<Context> contexts; // oldest first
    qint64 count = 1;
    QDateTime lastSeen;

    bool operator==(const Pair&) const = default;
};

struct Model {
    qint64 version = 1;
    QList<Pair> pairs;

    bool operator==(const Model&) const = default;
};

// A word of the text with its range in UTF-16 units.
struct Token {
    QString text;
    qsizetype start = 0;
    qsizetype length = 0;

    bool operator==(const Token&) const = default;
};

// The word segments of the text (Unicode word boundaries); spaces and punctuation are not tokens.
QList<Token> tokenize(const QString& text);

// Learns from one edit of `raw` into `edited`. Never fails visibly; a model it cannot read safely
// is never overwritten.
void learn(const QString& raw, const QString& edited);

// The text with the confirmed substitutions applied, or the text unchanged.
QString apply(const QString& text);

// The stored model; an empty version-1 model when there is none. A file that does not decode is
// moved to learned_model.json.bak.
Model load();

// The `right` words of the stored model, for the spell checker's known words. Read-only: an
// undecodable file gives an empty list and is left where it is.
QStringList knownRightWords();

// Full path of learned_model.json in the shared folder.
QString modelPath();

// The file's encoding and decoding, exposed for tests and tools.
QByteArray encode(const Model& model);
std::optional<Model> decode(const QByteArray& json);

} // namespace LearnedCorrections
