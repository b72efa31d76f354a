#pragma once

#include "kit/audio/CaptureRate.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <span>

// The libopus encoder behind OpusEncoder: 16 kHz mono, VOIP, one 20 ms frame per call.
// Kept apart because libopus's global `OpusEncoder` type clashes with our namespace.
class OpusFrameEncoder {
public:
    static constexpr int sampleRate = captureSampleRate;
    static constexpr int frameSamples = 320;
    // libopus's cheapest setting. Encoding sits between the end of a dictation and its upload:
    // at the default (10) a minute of speech costs about 0.65 s of CPU, here about 0.13 s, and the
    // backend's recogniser hears no difference at 24 kbit/s.
    static constexpr int complexity = 0;

    // Null when libopus refuses the settings.
    static std::unique_ptr<OpusFrameEncoder> create(int bitRate);
    ~OpusFrameEncoder();

    // The encoder's delay in 16 kHz samples (0 if it does not say).
    int lookahead() const;

    // One packet for exactly frameSamples samples; nullopt if libopus fails.
    std::optional<QByteArray> encode(std::span<const float> frame);

private:
    struct State;
    explicit OpusFrameEncoder(State* state);
    State* m_state;
};
