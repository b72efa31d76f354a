/*
 * Keeps the lifetime totals in four shared-store keys and updates them inside store batches, so
 * each read-modify-write happens as one unit.
 */
#include "kit/store/LifetimeStats.h"

#include "kit/store/SharedStore.h"

#include <algorithm>

LifetimeStats LifetimeStats::load()
{
    using namespace SharedStore;
    return {value(Key::lifetimeWords), value(Key::lifetimeDictations), value(Key::lifetimeAudioSeconds),
        value(Key::lifetimeCostSeconds)};
}

void LifetimeStats::add(qint64 words, double audioSeconds, double costSeconds)
{
    using namespace SharedStore;
    store().batch([&] {
        const LifetimeStats now = load();
        // Negative amounts add nothing: with 100 words stored, add(-5, …) leaves 100, yet
        // dictations still goes up by one.
        setValue(Key::lifetimeWords, now.words + std::max<qint64>(words, 0));
        setValue(Key::lifetimeDictations, now.dictations + 1);
        setValue(Key::lifetimeAudioSeconds, now.audioSeconds + std::max(audioSeconds, 0.0));
        setValue(Key::lifetimeCostSeconds, now.costSeconds + std::max(costSeconds, 0.0));
    });
}

void LifetimeStats::seed(qint64 words, qint64 dictations, double audioSeconds, double costSeconds)
{
    using namespace SharedStore;
    store().batch([&] {
        if (value(Key::lifetimeSeeded))
            return;
        // The flag is set before the comparison, so even a seed that is not taken uses up the only
        // chance. Example: stored 3 dictations are replaced by a seed of 10, but after a seed of
        // 2, a later seed of 10 is ignored.
        setValue(Key::lifetimeSeeded, true);
        if (load().dictations < dictations) {
            setValue(Key::lifetimeWords, words);
            setValue(Key::lifetimeDictations, dictations);
            setValue(Key::lifetimeAudioSeconds, audioSeconds);
            setValue(Key::lifetimeCostSeconds, costSeconds);
        }
    });
}
