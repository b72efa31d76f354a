/*
 * Wraps one libopus encoder in a heap-allocated State, so the libopus header stays out of the
 * class header. The object owns the encoder and destroys it along with itself.
 */
#include "kit/audio/OpusFrameEncoder.h"

#include <opus.h>

#include <array>

struct OpusFrameEncoder::State {
    ::OpusEncoder* encoder = nullptr;
};

std::unique_ptr<OpusFrameEncoder> OpusFrameEncoder::create(int bitRate)
{
    int error = OPUS_OK;
    ::OpusEncoder* encoder = opus_encoder_create(sampleRate, 1, OPUS_APPLICATION_VOIP, &error);
    if (error != OPUS_OK || !encoder)
        return nullptr;
    // The wrapper takes ownership before the settings are applied, so returning null on a failed
    // setting still destroys the encoder.
    std::unique_ptr<OpusFrameEncoder> result(new OpusFrameEncoder(new State {encoder}));
    if (opus_encoder_ctl(encoder, OPUS_SET_BITRATE(bitRate)) != OPUS_OK)
        return nullptr;
    if (opus_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(complexity)) != OPUS_OK)
        return nullptr;
    return result;
}

OpusFrameEncoder::OpusFrameEncoder(State* state)
    : m_state(state)
{
}

OpusFrameEncoder::~OpusFrameEncoder()
{
    opus_encoder_destroy(m_state->encoder);
    delete m_state;
}

int OpusFrameEncoder::lookahead() const
{
    opus_int32 value = 0;
    // A failed query or a negative value reads as 0, which the caller treats as unknown and
    // replaces with its default pre-skip.
    if (opus_encoder_ctl(m_state->encoder, OPUS_GET_LOOKAHEAD(&value)) != OPUS_OK || value < 0)
        return 0;
    return int(value);
}

std::optional<QByteArray> OpusFrameEncoder::encode(std::span<const float> frame)
{
    if (frame.size() != size_t(frameSamples))
        return std::nullopt;
    // 1275 bytes is the largest packet Opus allows, so this buffer fits the output of any single
    // frame.
    std::array<unsigned char, 1275> packet {};
    const opus_int32 length
        = opus_encode_float(m_state->encoder, frame.data(), frameSamples, packet.data(), opus_int32(packet.size()));
    // Negative lengths are libopus error codes.
    if (length < 0)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(packet.data()), qsizetype(length));
}
