#pragma once

#include "FakeBackend.h"
#include "RunTask.h"
#include "cloud/AccessTokenProvider.h"
#include "cloud/MonotonicClock.h"
#include "cloud/ProxyOptions.h"
#include "cloud/ProxyService.h"

#include "kit/audio/AudioChunkPlanner.h"

#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SharedStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// Each test gets its own fake backend, an English interface, its own client (no chunk cache, no
// Opus refusal) and no clock or token set by an earlier test.
class CloudTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        backend.useAsBackend();
        InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
        MonotonicClock::resetForTesting();
        AccessTokenProvider::install(nullptr);
    }

    void TearDown() override
    {
        backend.stop();
        MonotonicClock::resetForTesting();
        AccessTokenProvider::install(nullptr);
    }

    template <typename Key> static void setSetting(const Key& key, const QString& value)
    {
        SharedStore::store().setString(key.key(), value);
    }

    // A client of whatever the store names, as the app makes one.
    static std::shared_ptr<ProxyService> newProxy() { return ProxyService::create(&ProxyOptions::fromStore); }

    FakeBackend backend;
    std::shared_ptr<ProxyService> proxy = newProxy();
};

// A voiced signal with no pause the chunk planner could cut at.
inline std::vector<float> tone(double seconds, float frequency = 220.0f, float amplitude = 0.3f)
{
    const auto count = size_t(std::llround(seconds * 16000));
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = amplitude * std::sin(2.0f * float(M_PI) * frequency * float(i) / 16000.0f);
    return samples;
}

inline void append(std::vector<float>& to, const std::vector<float>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

inline std::vector<float> silence(double seconds)
{
    return std::vector<float>(size_t(std::llround(seconds * 16000)), 0.0f);
}

inline std::vector<qsizetype> plannedLengths(const std::vector<float>& samples)
{
    std::vector<qsizetype> lengths;
    for (const auto& range : AudioChunkPlanner::plan(samples, ProxyService::plannedChunkSamples))
        lengths.push_back(range.end - range.start);
    return lengths;
}

// Voiced stretches of the given lengths with a one-second pause between them. Each stretch is
// shorter than a chunk and any two make more than one, so the planner cuts in every pause and
// each chunk has its own length.
inline std::vector<float> phrases(std::initializer_list<double> seconds)
{
    std::vector<float> samples;
    float frequency = 220;
    for (const double s : seconds) {
        if (!samples.empty())
            append(samples, silence(1));
        append(samples, tone(s, frequency));
        frequency += 110;
    }
    return samples;
}

inline std::vector<float> threePhrases()
{
    return phrases({40, 30, 35});
}

// Replies to a chunk by its position in the plan, told apart by its decoded length.
inline FakeBackend::Handler byChunk(
    const std::vector<float>& samples, std::function<FakeBackend::Reply(size_t index)> reply)
{
    std::map<qsizetype, size_t> indexOf;
    const auto lengths = plannedLengths(samples);
    for (size_t i = 0; i < lengths.size(); ++i)
        indexOf[lengths[i]] = i;
    return [indexOf, reply](const FakeBackend::Request& r) {
        const auto it = r.audio ? indexOf.find(qsizetype(r.audio->samples.size())) : indexOf.end();
        return it == indexOf.end()
            ? FakeBackend::Reply::json(500, {{QStringLiteral("error"), QStringLiteral("unknown chunk")}})
            : reply(it->second);
    };
}
