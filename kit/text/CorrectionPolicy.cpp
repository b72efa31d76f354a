/*
 * Learns wrong-to-right word substitutions from dictation runs and applies the well-confirmed ones
 * to new text. record folds one run's substitutions into the model, counting each distinct pair
 * once per run, keeping a bounded list of neighbouring words for each, and trimming to maxPairs.
 * Confirmed indexes a shared model by wrong word, keeping only pairs whose count exceeds
 * applyAfterCount. apply tokenizes the text, picks a pair for each matching token by neighbour
 * context and count, and splices the replacements in.
 */
#include "kit/text/CorrectionPolicy.h"

#include <algorithm>
#include <utility>

using LearnedCorrections::Context;
using LearnedCorrections::Model;
using LearnedCorrections::Pair;
using WordAlignment::Substitution;

namespace CorrectionPolicy {

namespace {

// A context is added only if new, and the newest maxContexts are kept by dropping from the front;
// a repeated context keeps its old place.
void appendContext(QList<Context>& contexts, const Context& context)
{
    if (!contexts.contains(context))
        contexts.append(context);
    if (contexts.size() > maxContexts)
        contexts.remove(0, contexts.size() - maxContexts);
}

// The run's substitutions by wrong/right pair, in order of first appearance.
QList<QList<const Substitution*>> groupByPair(const std::vector<Substitution>& substitutions)
{
    QList<QList<const Substitution*>> groups;
    QHash<QString, qsizetype> indexByKey;
    for (const Substitution& substitution : substitutions) {
        // The NUL separator keeps pairs such as ("ab","c") and ("a","bc") apart.
        const QString key = substitution.wrong + QChar(u'\0') + substitution.right;
        auto it = indexByKey.find(key);
        if (it == indexByKey.end()) {
            it = indexByKey.insert(key, groups.size());
            groups.append(QList<const Substitution*> {});
        }
        // The pointers refer into substitutions, so the groups are valid only while that vector
        // lives.
        groups[*it].append(&substitution);
    }
    return groups;
}

void dropLeastConfirmed(Model& model)
{
    if (model.pairs.size() <= maxPairs)
        return;
    // Most confirmed first, then most recently seen; the sort is stable, so full ties keep their
    // order before the tail is cut.
    std::stable_sort(model.pairs.begin(), model.pairs.end(), [](const Pair& x, const Pair& y) {
        if (x.count != y.count)
            return x.count > y.count;
        return x.lastSeen > y.lastSeen;
    });
    model.pairs.resize(maxPairs);
}

bool hasMatchingNeighbour(const Pair& pair, const QString* prev, const QString* next)
{
    // A context matches on either side alone; a missing neighbour at either end never matches.
    return std::any_of(pair.contexts.begin(), pair.contexts.end(),
        [&](const Context& c) { return (c.prev && prev && *c.prev == *prev) || (c.next && next && *c.next == *next); });
}

// The pair with the highest count, or nothing on a tie for it.
const Pair* clearWinner(const std::vector<const Pair*>& pairs)
{
    const Pair* best = nullptr;
    bool tied = false;
    // Counts 5, 5, 7 mark a tie at 5, then 7 replaces it and clears the tie, so 7 wins; counts 3,
    // 5, 5 end tied and give nothing.
    for (const Pair* pair : pairs) {
        if (!best || pair->count > best->count) {
            best = pair;
            tied = false;
        } else if (pair->count == best->count) {
            tied = true;
        }
    }
    return tied ? nullptr : best;
}

} // namespace

void record(Model& model, const std::vector<Substitution>& substitutions, const QDateTime& now)
{
    for (const QList<const Substitution*>& group : groupByPair(substitutions)) {
        const Substitution& first = *group.front();
        auto existing = std::find_if(model.pairs.begin(), model.pairs.end(),
            [&](const Pair& pair) { return pair.wrong == first.wrong && pair.right == first.right; });
        if (existing != model.pairs.end()) {
            existing->count += 1;
            // lastSeen moves to now, which breaks count ties when the model is trimmed.
            existing->lastSeen = now;
            for (const Substitution* substitution : group)
                appendContext(existing->contexts, substitution->context);
        } else {
            Pair pair {first.wrong, first.right, {}, 1, now};
            for (const Substitution* substitution : group)
                appendContext(pair.contexts, substitution->context);
            model.pairs.append(std::move(pair));
        }
    }
    dropLeastConfirmed(model);
}

Confirmed::Confirmed(std::shared_ptr<const Model> model)
    : m_model(std::move(model))
{
    for (qsizetype i = 0; i < m_model->pairs.size(); ++i) {
        const Pair& pair = m_model->pairs[i];
        // Indices into the model's pairs are grouped under the wrong word, so one token can have
        // several rival corrections.
        if (pair.count > applyAfterCount)
            m_byWrong[pair.wrong].append(i);
    }
}

const Pair* Confirmed::choose(const QList<qsizetype>& candidates, const QString* prev, const QString* next) const
{
    std::vector<const Pair*> rivals;
    for (const qsizetype index : candidates) {
        if (hasMatchingNeighbour(m_model->pairs[index], prev, next))
            rivals.push_back(&m_model->pairs[index]);
    }
    // When no candidate shares a neighbour, context is ignored and all candidates compete on count
    // alone.
    if (rivals.empty()) {
        for (const qsizetype index : candidates)
            rivals.push_back(&m_model->pairs[index]);
    }
    return clearWinner(rivals);
}

QString Confirmed::apply(const QString& text) const
{
    // With no confirmed pairs the text is returned without tokenizing.
    if (m_byWrong.isEmpty())
        return text;
    const QList<WordAlignment::Token> tokens = WordAlignment::tokenize(text);
    struct Replacement {
        qsizetype start;
        qsizetype length;
        const QString* right;
    };
    std::vector<Replacement> replacements;
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        // Lookup is by exact token text, so a different letter case does not match.
        const auto found = m_byWrong.constFind(tokens[t].text);
        if (found == m_byWrong.cend())
            continue;
        const QString* prev = t > 0 ? &tokens[t - 1].text : nullptr;
        const QString* next = t + 1 < tokens.size() ? &tokens[t + 1].text : nullptr;
        // A tie leaves the token unchanged.
        if (const Pair* best = choose(*found, prev, next))
            replacements.push_back({tokens[t].start, tokens[t].length, &best->right});
    }
    if (replacements.empty())
        return text;

    // Replacing from the end keeps the earlier ranges valid.
    QString result = text;
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it)
        result.replace(it->start, it->length, *it->right);
    return result;
}

} // namespace CorrectionPolicy
