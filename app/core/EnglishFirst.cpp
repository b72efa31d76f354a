/*
 * Decides whether an on-device English decode can replace the cloud, decoding a short opening
 * first and the whole recording only when that opening is confidently English.
 */
#include "app/core/EnglishFirst.h"

#include "app/english/LocalEnglishTranscriber.h"
#include "kit/audio/CaptureRate.h"

#include <cmath>
#include <vector>

namespace EnglishFirst {

bool isConfident(const Attempt& attempt)
{
    return !attempt.text.isEmpty() && attempt.tokenCount >= minimumTokens
        && attempt.averageConfidence >= minimumConfidence;
}

QCoro::Task<Result<std::optional<Attempt>, LocalError>> attempt(
    LocalEnglishTranscriber& transcriber, std::span<const float> samples)
{
    // Copied before the first suspension: the caller's buffer need not outlive the call.
    const std::vector<float> all(samples.begin(), samples.end());
    // At 16 kHz three seconds is 48000 samples; a recording no longer than that skips the opening
    // pass and is decoded once in full.
    const auto opening = size_t(std::lround(openingSeconds * captureSampleRate));
    if (all.size() > opening) {
        auto heard = co_await transcriber.transcribe(std::span(all).first(opening));
        if (!heard)
            co_return heard.error();
        if (!isConfident(*heard))
            co_return std::optional<Attempt>();
    }
    auto whole = co_await transcriber.transcribe(all);
    if (!whole)
        co_return whole.error();
    if (!isConfident(*whole))
        co_return std::optional<Attempt>();
    co_return std::optional<Attempt>(std::move(whole).value());
}

} // namespace EnglishFirst
