/*
 * Converts device frames into mono float at captureRate. Each frame's channels are decoded
 * according to the sample format and averaged into m_pending. soxr then resamples from m_pending
 * into an output sized by capacityFor(). Input that soxr does not take stays in m_pending and goes
 * first in the next convert(). drain() feeds in the rest and flushes soxr's internal state.
 * Instances come only from create(), since the constructor leaves m_soxr null.
 */
#include "app/audio/CaptureConverter.h"

#include <soxr.h>

#include <cstring>
#include <limits>

namespace {

// Copying the bytes instead of casting the pointer reads a sample correctly at any alignment
// within the byte buffer.
template <typename T> T load(const char* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Integer formats are scaled so that their most negative value maps to −1.0, and UInt8 is first
// offset by 128. For example, Int16 −32768 gives −1.0 and 16384 gives 0.5. Unlisted formats read
// as 0.
float sampleAt(const char* p, QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8:
        return (static_cast<float>(static_cast<unsigned char>(*p)) - 128.0f) / 128.0f;
    case QAudioFormat::Int16:
        return static_cast<float>(load<qint16>(p)) / 32768.0f;
    case QAudioFormat::Int32:
        return static_cast<float>(static_cast<double>(load<qint32>(p)) / 2147483648.0);
    case QAudioFormat::Float:
        return load<float>(p);
    default:
        return 0.0f;
    }
}

} // namespace

CaptureConverter::CaptureConverter(const QAudioFormat& format)
    : m_format(format)
{
}

CaptureConverter::~CaptureConverter()
{
    if (m_soxr != nullptr)
        soxr_delete(m_soxr);
}

// soxr is built for a single channel because downmix() averages the channels before resampling.
std::unique_ptr<CaptureConverter> CaptureConverter::create(const QAudioFormat& format)
{
    if (!(format.sampleRate() > 0) || format.channelCount() <= 0 || format.bytesPerSample() <= 0)
        return nullptr;
    std::unique_ptr<CaptureConverter> converter(new CaptureConverter(format));
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    converter->m_soxr = soxr_create(format.sampleRate(), captureRate, 1, &error, &io, &quality, nullptr);
    if (error != nullptr || converter->m_soxr == nullptr)
        return nullptr;
    return converter;
}

// Examples: 480 frames at 48000 Hz give 160 samples, 441 frames at 44100 Hz give 160, and 100
// frames at 44100 Hz give 36.28, which truncates to 36. Very large results clamp to the quint32
// maximum.
quint32 CaptureConverter::capacityFor(qint64 frames, double rate)
{
    if (frames <= 0 || !(rate > 0))
        return 0;
    const double capacity = static_cast<double>(frames) * captureRate / rate;
    if (capacity >= static_cast<double>(std::numeric_limits<quint32>::max()))
        return std::numeric_limits<quint32>::max();
    return static_cast<quint32>(capacity);
}

// The read pointer advances one sample size per channel, following the interleaved layout. For
// example, a stereo frame of 0.5 and −0.5 becomes 0. The results are appended after any input soxr
// left pending.
void CaptureConverter::downmix(QByteArrayView frames, qint64 frameCount)
{
    const int channels = m_format.channelCount();
    const int bytesPerSample = m_format.bytesPerSample();
    const QAudioFormat::SampleFormat sampleFormat = m_format.sampleFormat();
    const float scale = 1.0f / static_cast<float>(channels);
    const std::size_t base = m_pending.size();
    m_pending.resize(base + static_cast<std::size_t>(frameCount));
    const char* p = frames.data();
    for (qint64 f = 0; f < frameCount; ++f) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c, p += bytesPerSample)
            sum += sampleAt(p, sampleFormat);
        m_pending[base + static_cast<std::size_t>(f)] = sum * scale;
    }
}

// Integer division drops a trailing partial frame. When the capacity is 0, the buffer returns
// before downmix(), so its frames never reach m_pending.
std::vector<float> CaptureConverter::convert(QByteArrayView frames)
{
    // create() refuses formats without a frame size; the guard keeps that promise local.
    const int bytesPerFrame = m_format.bytesPerFrame();
    if (bytesPerFrame <= 0)
        return {};
    const qint64 frameCount = frames.size() / bytesPerFrame;
    const quint32 capacity = capacityFor(frameCount, m_format.sampleRate());
    if (capacity == 0)
        return {};
    downmix(frames, frameCount);
    std::vector<float> out(capacity);
    std::size_t used = 0;
    std::size_t produced = 0;
    if (soxr_process(m_soxr, m_pending.data(), m_pending.size(), &used, out.data(), out.size(), &produced) != nullptr)
        return {};
    // soxr takes only the input it can turn into output now; the rest goes first next time.
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(used));
    out.resize(produced);
    return out;
}

// The first loop feeds pending input through a 4096-sample block until it is used up, or until a
// call makes no progress. The second loop passes null input, which tells soxr the input has ended,
// and collects output until none is produced.
std::vector<float> CaptureConverter::drain()
{
    std::vector<float> out;
    std::vector<float> block(4096);
    while (!m_pending.empty()) {
        std::size_t used = 0;
        std::size_t produced = 0;
        if (soxr_process(m_soxr, m_pending.data(), m_pending.size(), &used, block.data(), block.size(), &produced)
            != nullptr)
            break;
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(used));
        out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(produced));
        if (used == 0 && produced == 0)
            break;
    }
    m_pending.clear();
    for (;;) {
        std::size_t produced = 0;
        if (soxr_process(m_soxr, nullptr, 0, nullptr, block.data(), block.size(), &produced) != nullptr
            || produced == 0)
            break;
        out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(produced));
    }
    return out;
}
