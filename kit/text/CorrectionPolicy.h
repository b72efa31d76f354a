#pragma once

#include "kit/text/LearnedModel.h"
#include "kit/text/WordAlignment.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// What is learned from an edit and what is applied to a transcript. Works on a model in memory;
// reading and saving it is the model file's business.
namespace CorrectionPolicy {

inline constexpr int maxPairs = 500;
inline constexpr int maxContexts = 5;
// A pair is applied once it has been seen in more learning runs than this.
inline constexpr int applyAfterCount = 4;

// Adds one learning run: a wrong/right pair counts once however often it occurs in the run, with
// every context it occurred in (the newest maxContexts kept); beyond maxPairs the pairs seen in
// fewest runs, then least recently, are dropped.
void record(LearnedCorrections::Model& model, const std::vector<WordAlignment::Substitution>& substitutions,
    const QDateTime& now);

// A model's pairs confirmed often enough to be applied, looked up by their wrong word.
class Confirmed {
public:
    explicit Confirmed(std::shared_ptr<const LearnedCorrections::Model> model);

    const std::shared_ptr<const LearnedCorrections::Model>& model() const { return m_model; }
    bool isEmpty() const { return m_byWrong.isEmpty(); }

    // The text with every word replaced whose best pair is clear: among the pairs for the word, the
    // ones with a matching neighbour if any, the highest count; a tie replaces nothing.
    QString apply(const QString& text) const;

private:
    const LearnedCorrections::Pair* choose(
        const QList<qsizetype>& candidates, const QString* prev, const QString* next) const;

    std::shared_ptr<const LearnedCorrections::Model> m_model;
    QHash<QString, QList<qsizetype>> m_byWrong; // indices into the model's pairs
};

} // namespace CorrectionPolicy
