/*
 * Turns the recogniser's best-path segments into an Attempt, dropping markers and averaging
 * confidence over the words kept.
 */
#include "app/english/Attempt.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// "<s>", "</s>", "<sil>", "<unk>", "[NOISE]", "++BREATH++": markers, not words.
bool isFiller(const QString& token)
{
    // Empty tokens also count as filler. The ++…++ form needs more than four characters, so "++++"
    // itself is kept.
    return token.isEmpty() || (token.startsWith(QLatin1Char('<')) && token.endsWith(QLatin1Char('>')))
        || (token.startsWith(QLatin1Char('[')) && token.endsWith(QLatin1Char(']')))
        || (token.size() > 4 && token.startsWith(QLatin1String("++")) && token.endsWith(QLatin1String("++")));
}

QString baseWord(const QString& token)
{
    // Strips a trailing numeric variant, so "read(2)" becomes "read".
    static const QRegularExpression variant(QStringLiteral("\\(\\d+\\)$"));
    QString word = token;
    word.remove(variant);
    return word.trimmed();
}

} // namespace

Attempt Attempt::fromWords(std::span<const RecognizedWord> words)
{
    QStringList kept;
    double sum = 0;
    for (const RecognizedWord& w : words) {
        if (isFiller(w.token))
            continue;
        const QString word = baseWord(w.token);
        // Checked again after stripping, because "<sil>(2)" only looks like a marker once its
        // suffix is gone.
        if (word.isEmpty() || isFiller(word))
            continue;
        kept.append(word);
        // A non-finite posterior counts as 0 but its word is kept, pulling the average down: 0.9
        // and NaN average 0.45.
        sum += std::isfinite(w.posterior) ? std::clamp(w.posterior, 0.0, 1.0) : 0.0;
    }
    Attempt attempt;
    attempt.text = kept.join(QLatin1Char(' ')).trimmed();
    attempt.tokenCount = static_cast<int>(kept.size());
    // With no word kept the confidence is 0, avoiding a division by zero.
    attempt.averageConfidence = kept.isEmpty() ? 0 : sum / static_cast<double>(kept.size());
    return attempt;
}
