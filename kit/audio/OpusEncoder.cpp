/*
 * Encodes a whole buffer of 16 kHz mono samples into one Ogg Opus stream. It builds a fresh frame
 * encoder per call and cuts the input into 320-sample frames, padding with zeros. Each frame is
 * encoded to one packet, and all packets go to the Ogg writer with a pre-skip and an input length
 * in 48 kHz samples. A failure on any frame aborts the whole call.
 */
#include "kit/audio/OpusEncoder.h"

#include "kit/audio/OggOpusWriter.h"
#include "kit/audio/OpusFrameEncoder.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace OpusEncoder {

namespace {

constexpr int frameSamples = OpusFrameEncoder::frameSamples; // 20 ms at 16 kHz
constexpr int samplesPerPacket = 960; // the same 20 ms at 48 kHz
constexpr int defaultPreSkip = 312;

} // namespace

bool isAvailable()
{
    // Decided once, by building a trial encoder at 24 kbit/s; later calls reuse that answer.
    static const bool available = OpusFrameEncoder::create(24000) != nullptr;
    return available;
}

Result<QByteArray, EncodeError> encode(std::span<const float> samples, int bitRate)
{
    if (samples.empty())
        return EncodeError {EncodeError::Kind::emptyInput};
    const std::unique_ptr<OpusFrameEncoder> encoder = OpusFrameEncoder::create(bitRate);
    if (!encoder)
        return EncodeError {EncodeError::Kind::unavailable};

    const int lookahead = encoder->lookahead();
    // The lookahead is in 16 kHz samples; times three gives the 48 kHz pre-skip that the header
    // expects.
    const int preSkip = lookahead > 0 ? lookahead * 3 : defaultPreSkip;

    // Encode past the input by the encoder's delay so that every input sample survives the pre-skip trim.
    const qsizetype count = qsizetype(samples.size());
    const qsizetype needed = count + preSkip / 3;
    // A lookahead of 100 gives a pre-skip of 300. 16 000 samples then need 16 100, which rounds up
    // to 51 frames.
    const qsizetype frames = (needed + frameSamples - 1) / frameSamples;

    std::vector<QByteArray> packets;
    packets.reserve(size_t(frames));
    std::array<float, frameSamples> frame {};
    for (qsizetype f = 0; f < frames; ++f) {
        const qsizetype begin = f * frameSamples;
        for (qsizetype i = 0; i < frameSamples; ++i) {
            const qsizetype at = begin + i;
            // Samples outside −1…1 are clamped, and positions past the end of the input are zero.
            frame[size_t(i)] = at < count ? std::clamp(samples[size_t(at)], -1.0f, 1.0f) : 0.0f;
        }
        std::optional<QByteArray> packet = encoder->encode(frame);
        if (!packet)
            return EncodeError {EncodeError::Kind::conversionFailed};
        packets.push_back(std::move(*packet));
    }
    if (packets.empty())
        return EncodeError {EncodeError::Kind::conversionFailed};

    OggOpusWriter::StreamParameters parameters;
    parameters.preSkip = preSkip;
    parameters.samplesPerPacket = samplesPerPacket;
    parameters.inputSampleRate = OpusFrameEncoder::sampleRate;
    // Three 48 kHz samples per input sample. In the example above the last granule becomes min(300
    // + 48 000, 51 × 960) = 48 300.
    parameters.inputLength = 3 * qint64(count);
    parameters.maxPacketsPerPage = 50;
    parameters.serial = QRandomGenerator::system()->generate();
    return OggOpusWriter::assemble(packets, parameters);
}

} // namespace OpusEncoder
