/*
 * Connects the learning and applying entry points to one model file in the shared folder. learn
 * splits both texts into words and aligns them, and only when one-for-one substitutions remain
 * does it take the file's lock to record them with the current UTC time. apply loads the model and
 * runs the text through a Confirmed lookup kept across calls; with no usable model the text comes
 * back unchanged. load goes through the file's load, which moves a damaged file aside, while
 * knownRightWords uses read, which leaves it.
 */
#include "kit/text/LearnedCorrections.h"

#include "kit/store/SharedStore.h"
#include "kit/text/CorrectionPolicy.h"
#include "kit/text/LearnedModelFile.h"
#include "kit/text/WordAlignment.h"

#include <QDateTime>
#include <QMutex>

#include <memory>
#include <vector>

namespace LearnedCorrections {

namespace {

LearnedModelFile modelFile()
{
    return LearnedModelFile(modelPath());
}

// The lookup of the model decoded last: the file hands back the same model for the same bytes, so
// `apply` builds it once per change of the file, not once per transcript.
std::shared_ptr<const CorrectionPolicy::Confirmed> confirmedFor(std::shared_ptr<const Model> model)
{
    static QMutex mutex;
    static std::shared_ptr<const CorrectionPolicy::Confirmed> last;
    QMutexLocker guard(&mutex);
    // The shared pointers are compared, not the models: the file hands back a new model object
    // only when the bytes differ from those it decoded or saved last, so a new Confirmed is built
    // only then.
    if (!last || last->model() != model)
        last = std::make_shared<const CorrectionPolicy::Confirmed>(std::move(model));
    return last;
}

} // namespace

QString modelPath()
{
    return SharedStore::sharedFolder() + QLatin1Char('/') + QLatin1String(LearnedModelFile::fileName);
}

void learn(const QString& raw, const QString& edited)
{
    // These early returns keep the lock untaken and the file unwritten whenever the edit teaches
    // nothing.
    if (raw == edited)
        return;
    const QStringList rawWords = WordAlignment::words(raw);
    const QStringList editedWords = WordAlignment::words(edited);
    if (rawWords.isEmpty() || editedWords.isEmpty())
        return;
    const std::vector<WordAlignment::Substitution> substitutions = WordAlignment::substitutions(rawWords, editedWords);
    if (substitutions.empty())
        return;
    modelFile().update(
        [&](Model& model) { CorrectionPolicy::record(model, substitutions, QDateTime::currentDateTimeUtc()); });
}

QString apply(const QString& text)
{
    auto stored = modelFile().load();
    if (!stored)
        return text;
    return confirmedFor(std::move(stored))->apply(text);
}

Model load()
{
    const auto stored = modelFile().load();
    // Dereferencing copies the shared model, so the caller can change its Model without touching
    // the cached one.
    return stored ? *stored : Model {};
}

QStringList knownRightWords()
{
    QStringList words;
    const auto stored = modelFile().read();
    if (!stored)
        return words;
    words.reserve(stored->pairs.size());
    for (const Pair& pair : stored->pairs)
        words.append(pair.right);
    // Several wrong words corrected to the same right word give it one entry.
    words.removeDuplicates();
    return words;
}

} // namespace LearnedCorrections
