/*
 * Writes a 44-byte WAV header, then each sample as a little-endian signed 16-bit value, all into
 * one buffer sized up front.
 */
#include "kit/audio/WavEncoder.h"

#include "kit/audio/CaptureRate.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace WavEncoder {

namespace {

void appendU32(char*& out, quint32 value)
{
    qToLittleEndian(value, out);
    out += 4;
}
void appendU16(char*& out, quint16 value)
{
    qToLittleEndian(value, out);
    out += 2;
}
void appendTag(char*& out, const char (&tag)[5])
{
    std::copy_n(tag, 4, out);
    out += 4;
}

} // namespace

QByteArray encode(std::span<const float> samples)
{
    const quint32 dataSize = quint32(2 * samples.size());
    QByteArray bytes(qsizetype(44 + dataSize), Qt::Uninitialized);
    char* out = bytes.data();
    appendTag(out, "RIFF");
    // The RIFF size counts everything after this field: the remaining 36 header bytes plus the
    // data.
    appendU32(out, 36 + dataSize);
    appendTag(out, "WAVE");
    appendTag(out, "fmt ");
    appendU32(out, 16);
    // Format tag 1 (integer PCM), then one channel.
    appendU16(out, 1);
    appendU16(out, 1);
    appendU32(out, captureSampleRate);
    appendU32(out, 2 * captureSampleRate); // bytes per second
    // Block align of 2 bytes (one mono 16-bit sample), then 16 bits per sample.
    appendU16(out, 2);
    appendU16(out, 16);
    appendTag(out, "data");
    appendU32(out, dataSize);
    for (const float x : samples) {
        // Values at or above 1 map to 32767 and values below −1 clamp to −32767. The cast
        // truncates toward zero, so 0.5 becomes 16383.
        const qint16 value = (x >= 1.0f || std::isnan(x)) ? qint16(32767) : qint16(std::max(x, -1.0f) * 32767.0f);
        appendU16(out, quint16(value));
    }
    return bytes;
}

} // namespace WavEncoder
