#pragma once

#include "kit/audio/CaptureRate.h"

#include <QAudioFormat>
#include <QByteArrayView>

#include <memory>
#include <vector>

struct soxr;

// Turns the device's interleaved frames into 16 kHz mono float, one delivered buffer at a time.
// The resampler keeps its state from one buffer to the next, so consecutive buffers join without
// seams. Not thread-safe: one engine's deliveries at a time.
class CaptureConverter {
public:
    static constexpr double captureRate = captureSampleRate;

    // Null when the format has no rate, no channels or an unknown sample type, or soxr refuses it.
    static std::unique_ptr<CaptureConverter> create(const QAudioFormat& format);
    ~CaptureConverter();
    CaptureConverter(const CaptureConverter&) = delete;
    CaptureConverter& operator=(const CaptureConverter&) = delete;

    // Output capacity for a buffer of `frames` at `rate`: truncated, 0 means the buffer is dropped.
    static quint32 capacityFor(qint64 frames, double rate);

    // Converts whole frames (a trailing partial frame is ignored). At most capacityFor() samples
    // come out; whatever the resampler holds back comes out with later buffers or drain().
    std::vector<float> convert(QByteArrayView frames);
    // Ends the input and returns everything the resampler still holds.
    std::vector<float> drain();

    const QAudioFormat& format() const { return m_format; }

private:
    explicit CaptureConverter(const QAudioFormat& format);
    void downmix(QByteArrayView frames, qint64 frameCount);

    QAudioFormat m_format;
    soxr* m_soxr = nullptr;
    std::vector<float> m_pending; // mono input not yet taken by soxr
};
