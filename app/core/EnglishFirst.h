#pragma once

#include "app/english/Attempt.h"
#include "app/english/LocalError.h"
#include "kit/core/Result.h"

#include <QCoroTask>

#include <optional>
#include <span>

class LocalEnglishTranscriber;

// The on-device attempt of an "Amharic + English" dictation. Most of these dictations are Amharic,
// which the English engine rejects only after decoding all of it (about a sixth of the recording's
// length); so the opening seconds are decoded first, and only English heard there earns the whole
// recording a decode. bench/english_bench.cpp measures what the attempt adds to an Amharic dictation.
namespace EnglishFirst {

constexpr int minimumTokens = 3;
constexpr double minimumConfidence = 0.8;
// The opening decoded first. PocketSphinx takes 0.17–0.28 s per second of audio here (the latter
// on a busy machine), so three seconds keep the cost under a second; they hold 6–9 English words,
// and an English dictation that opens with a pause is only sent to the cloud.
constexpr double openingSeconds = 3.0;

// Whether the attempt is English enough to keep instead of asking the cloud.
bool isConfident(const Attempt& attempt);

// The confident English transcript of the samples (16 kHz mono), or nothing when the cloud should
// have them; an engine error is returned as such.
QCoro::Task<Result<std::optional<Attempt>, LocalError>> attempt(
    LocalEnglishTranscriber& transcriber, std::span<const float> samples);

} // namespace EnglishFirst
