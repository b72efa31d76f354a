#pragma once

#include "kit/core/Result.h"
#include "kit/text/spell/SpellResources.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string_view>

// Finds Amharic words it judges misspelt and proposes up to three corrections. A word is flagged
// only when neither the user's words nor the shipped vocabulary know it, no affix analysis reaches
// a known stem, and the best correction is itself well attested, so names and rare words are left
// alone. The user's words (personal dictionary, kept spellings, learned corrections: see
// KnownWords) are handed in by the caller on every call. Immutable once loaded; safe to share
// between threads.
class AmharicSpellChecker {
public:
    using LoadError = SpellResources::LoadError;

    struct Flag {
        qsizetype location = 0; // UTF-16 code units
        qsizetype length = 0;
        QString word;
        QStringList suggestions; // 1 to 3, best first

        bool operator==(const Flag&) const = default;
    };

    explicit AmharicSpellChecker(SpellResources resources);

    // Loads the resource files of a folder.
    static Result<std::shared_ptr<const AmharicSpellChecker>, LoadError> load(const QString& resourceDirectory);

    // The process's one checker, loaded once off the main thread from SpellResources::directory();
    // nothing when the resources are missing or damaged, for the rest of the run.
    static QCoro::Task<std::shared_ptr<const AmharicSpellChecker>> shared();

    // Flags of the text, in text order.
    QList<Flag> check(const QString& text, const QSet<QString>& known) const;
    // Nothing when the word is acceptable, else 1 to 3 proposals.
    std::optional<QStringList> suggestions(const QString& word, const QSet<QString>& known) const;
    bool isAcceptable(const QString& word, const QSet<QString>& known) const;
    // The largest reviewed weight of the text's space-separated parts or of their noun-level stems.
    qint64 rank(const QString& text) const;

    const SpellResources& resources() const { return m_resources; }

private:
    bool isAcceptable(std::u32string_view word, const QString& text, const QSet<QString>& known) const;
    bool isExcusedByStem(std::u32string_view word, std::u32string_view stem, const QString& stemText) const;
    std::optional<QStringList> suggestions(
        std::u32string_view word, const QString& text, const QSet<QString>& known) const;

    SpellResources m_resources;
};
