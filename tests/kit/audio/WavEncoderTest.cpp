/*
 * Tests WavEncoder::encode against a hand-built 44-byte header for 16-bit mono 16 kHz PCM, and
 * checks how float samples, including out-of-range, infinite and NaN values, become 16-bit values.
 */
#include "kit/audio/WavEncoder.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The RIFF size is 36 + dataSize because it counts everything after its own 8 bytes; the byte rate
// 32000 is 16000 samples × 2 bytes, and the block align is 2.
QByteArray header(quint32 dataSize)
{
    QByteArray h;
    auto u32 = [&h](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        h.append(b, 4);
    };
    auto u16 = [&h](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        h.append(b, 2);
    };
    h.append("RIFF");
    u32(36 + dataSize);
    h.append("WAVE");
    h.append("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(16000);
    u32(32000);
    u16(2);
    u16(16);
    h.append("data");
    u32(dataSize);
    return h;
}

TEST(WavEncoder, EmptyBufferIsTheHeaderAlone)
{
    const QByteArray wav = WavEncoder::encode({});
    EXPECT_EQ(wav.size(), 44);
    EXPECT_EQ(wav, header(0));
}

TEST(WavEncoder, SampleValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> samples {0.0f, 1.0f, -1.0f, 1.5f, -2.0f, nan, 0.5f, -0.5f, inf, -inf, 0.99999f, 1e-6f};
    // These values fit scaling by 32767 with truncation toward zero and clamping to ±32767, with
    // NaN giving 32767: 0.5 → 16383, 0.99999 → 32766.7 → 32766, 1e-6 → 0.
    const std::vector<qint16> expected {0, 32767, -32767, 32767, -32767, 32767, 16383, -16383, 32767, -32767, 32766, 0};
    const QByteArray wav = WavEncoder::encode(samples);
    ASSERT_EQ(wav.size(), 44 + 2 * qsizetype(samples.size()));
    EXPECT_EQ(wav.first(44), header(quint32(2 * samples.size())));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i), expected[i]) << "sample " << i;
    // Samples 1 to 4 in little-endian: 32767 is ff7f and -32767 is 0180, so -2.0 gives -32767
    // rather than -32768.
    EXPECT_EQ(wav.mid(46, 8), QByteArray::fromHex("ff7f0180ff7f0180"));
}

TEST(WavEncoder, OneSecond)
{
    const QByteArray wav = WavEncoder::encode(std::vector<float>(16000, 0.25f));
    EXPECT_EQ(wav.size(), 32044);
    // 32036 = 36 + 32000 data bytes; 0.25 × 32767 = 8191.75 truncates to 8191.
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), 32036u);
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), 32000u);
    EXPECT_EQ(qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * 15999), 8191);
}

} // namespace
