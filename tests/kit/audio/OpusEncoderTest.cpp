/*
 * Tests OpusEncoder::encode from its error cases to the Ogg layout it writes, using OggTestPages
 * to split pages and OggOpusReader to get packets back. It also writes a file and runs opusinfo,
 * opusdec and ffprobe on it. Helpers turn a failed encode into a recorded failure with an empty
 * result, write bytes into a temporary directory, read 16-bit WAV samples back and make seeded
 * noise.
 */
#include "kit/audio/OpusEncoder.h"
#include "AudioTestSignals.h"
#include "ExternalTool.h"
#include "OggTestPages.h"
#include "kit/audio/OggOpusReader.h"
#include "kit/audio/OggOpusWriter.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

namespace {

// A failed encode is recorded as a non-fatal failure and yields an empty array, so the calling
// test goes on to its own checks.
QByteArray encodeOrFail(std::span<const float> samples, int bitRate = 24000)
{
    auto encoded = OpusEncoder::encode(samples, bitRate);
    EXPECT_TRUE(encoded.ok());
    return encoded.ok() ? *encoded : QByteArray();
}

// The path is returned even when opening fails; that failure is only recorded.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Samples of a 16-bit mono WAV as written by opusdec (data chunk found by name).
std::vector<float> readWav16(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Skips the 12-byte RIFF header, then walks chunks, each an id of 4 bytes, a little-endian
    // size of 4 bytes and a body.
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (bytes.mid(at, 4) == "data") {
            std::vector<float> samples;
            // Stops at the chunk's declared size or the file's end, whichever comes first, and
            // divides by 32768 so -32768 becomes -1.0.
            for (qsizetype i = at + 8; i + 1 < bytes.size() && i < at + 8 + qsizetype(size); i += 2)
                samples.push_back(float(qFromLittleEndian<qint16>(bytes.constData() + i)) / 32768.0f);
            return samples;
        }
        // Any other chunk is stepped over by its size plus its 8-byte header.
        at += 8 + size;
    }
    ADD_FAILURE() << "no data chunk in " << path.toStdString();
    return {};
}

std::vector<float> noise(size_t count, float amplitude)
{
    // The fixed seed 42 makes every call return the same samples, so encodes of them repeat.
    std::mt19937 generator(42);
    std::uniform_real_distribution<float> distribution(-amplitude, amplitude);
    std::vector<float> samples(count);
    for (float& s : samples)
        s = distribution(generator);
    return samples;
}

TEST(OpusEncoder, EmptyInputFails)
{
    const auto encoded = OpusEncoder::encode({}, 24000);
    ASSERT_FALSE(encoded.ok());
    EXPECT_EQ(encoded.error().kind, EncodeError::Kind::emptyInput);
    // Empty input has its own error kind while the encoder itself still reports being available.
    EXPECT_TRUE(OpusEncoder::isAvailable());
}

TEST(OpusEncoder, InvalidBitRateIsUnavailable)
{
    const std::vector<float> samples(320, 0.1f);
    // A negative bit rate reports the unavailable kind rather than an input error.
    const auto encoded = OpusEncoder::encode(samples, -7);
    ASSERT_FALSE(encoded.ok());
    EXPECT_EQ(encoded.error().kind, EncodeError::Kind::unavailable);
}

TEST(OpusEncoder, StreamLayoutForOneSecond)
{
    const QByteArray stream = encodeOrFail(AudioTestSignals::speechLike(16000));
    const auto pages = OggTestPages::split(stream);
    ASSERT_GE(pages.size(), 3u);
    // 47 bytes leaves 20 after the header, so one lacing byte and a 19-byte head packet; 51
    // likewise means one 23-byte tags packet.
    EXPECT_EQ(pages[0].raw.size(), 47);
    EXPECT_EQ(pages[1].raw.size(), 51);
    EXPECT_EQ(pages[0].packets.at(0), OggOpusWriter::opusHead(312, 16000));
    EXPECT_EQ(pages[1].packets.at(0), OggOpusWriter::opusTags());

    // 16 000 input samples plus the encoder's 104-sample delay need 51 frames of 320.
    size_t packets = 0;
    for (size_t i = 2; i < pages.size(); ++i) {
        for (const QByteArray& packet : pages[i].packets)
            EXPECT_EQ(OggOpusReader::sampleCount(packet), 960);
        packets += pages[i].packets.size();
    }
    EXPECT_EQ(packets, 51u);
    ASSERT_EQ(pages.size(), 4u);
    // Granules count 48 kHz samples: 50 packets of 960 end the first audio page at 48000, and the
    // last page ends at 16000 × 3 + 312 pre-skip = 48312, so decoders trim to one second. Header
    // type 4 marks the end of the stream.
    EXPECT_EQ(pages[2].granule, 48000);
    EXPECT_EQ(pages[3].granule, 48312);
    EXPECT_EQ(pages[3].headerType, 4);
    for (const auto& page : pages)
        EXPECT_EQ(page.serial, pages[0].serial);
}

TEST(OpusEncoder, EachStreamHasAFreshSerialAndTheSamePackets)
{
    const std::vector<float> samples = AudioTestSignals::speechLike(8000);
    // The first encode only supplies reference packets; the next two must differ in serial yet
    // give packets identical to it.
    const auto first = OggOpusReader::parse(encodeOrFail(samples));
    const QByteArray a = encodeOrFail(samples);
    const QByteArray b = encodeOrFail(samples);
    EXPECT_NE(OggTestPages::split(a)[0].serial, OggTestPages::split(b)[0].serial);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(OggOpusReader::parse(a)->packets, first->packets);
}

TEST(OpusEncoder, SamplesAreClampedBeforeEncoding)
{
    // Amplitude 3 takes most samples past ±1, so equal packets show that clamping to [-1, 1]
    // happens before encoding.
    std::vector<float> loud = AudioTestSignals::sine(16000, 300.0, 3.0f);
    std::vector<float> clamped = loud;
    for (float& s : clamped)
        s = std::clamp(s, -1.0f, 1.0f);
    EXPECT_EQ(OggOpusReader::parse(encodeOrFail(loud))->packets, OggOpusReader::parse(encodeOrFail(clamped))->packets);
}

// Speech-band noise does not fill a VBR budget exactly, but the rate must follow the request
// (left to itself libopus would pick about 19 kbit/s for all three).
TEST(OpusEncoder, FollowsTheRequestedBitRate)
{
    // Ten seconds at 16 kHz, so about 500 packets of 20 ms each.
    const std::vector<float> samples = noise(16000 * 10, 0.3f);
    std::vector<double> measured;
    for (const int bitRate : {16000, 24000, 48000}) {
        const auto stream = OggOpusReader::parse(encodeOrFail(samples, bitRate));
        ASSERT_TRUE(stream.ok());
        qint64 bytes = 0;
        for (const QByteArray& packet : stream->packets)
            bytes += packet.size();
        // Bits over duration, e.g. 500 packets of 60 bytes give 240 000 bits / 10 s = 24 000
        // bit/s.
        measured.push_back(double(bytes) * 8.0 / (double(stream->packets.size()) * 0.02));
        EXPECT_GT(measured.back(), 0.6 * bitRate) << bitRate;
        EXPECT_LT(measured.back(), 1.1 * bitRate) << bitRate;
    }
    // Each higher request must raise the measured rate clearly: by over 30 % from 16 to 24 kbit/s
    // and by over 80 % from 24 to 48 kbit/s.
    EXPECT_GT(measured[1], 1.3 * measured[0]);
    EXPECT_GT(measured[2], 1.8 * measured[1]);
}

// The standard tools accept our streams and give back exactly the input's length, in place.
TEST(OpusEncoder, InteroperatesWithOpusToolsAndFfprobe)
{
    QTemporaryDir dir;
    // 3.5 s: silence, then a tone burst from 1.0 s to 2.0 s.
    std::vector<float> samples(56000, 0.0f);
    const std::vector<float> tone = AudioTestSignals::sine(16000, 440.0, 0.5f);
    std::copy(tone.begin(), tone.end(), samples.begin() + 16000);
    const QString opus = writeFile(dir, QStringLiteral("burst.opus"), encodeOrFail(samples));

    const QString info = mustRun(QStringLiteral("opusinfo"), {opus});
    EXPECT_FALSE(info.contains(QStringLiteral("WARNING"), Qt::CaseInsensitive)) << info.toStdString();
    EXPECT_FALSE(info.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << info.toStdString();
    // Pre-skip and original rate are the values written into the head packet checked in
    // StreamLayoutForOneSecond.
    EXPECT_TRUE(info.contains(QStringLiteral("Pre-skip: 312"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Original sample rate: 16000 Hz"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Playback length: 0m:03.5"))) << info.toStdString();

    const QString wav = dir.filePath(QStringLiteral("decoded.wav"));
    mustRun(QStringLiteral("opusdec"),
        {QStringLiteral("--quiet"), QStringLiteral("--rate"), QStringLiteral("16000"), opus, wav});
    const std::vector<float> decoded = readWav16(wav);
    // An equal length shows opusdec applied the pre-skip and the final granule, giving exactly 56
    // 000 samples.
    ASSERT_EQ(decoded.size(), samples.size());
    // The burst sits where it was: quiet before 1.0 s and after 2.0 s, loud inside.
    EXPECT_LT(AudioTestSignals::rms(decoded.data() + 2000, 13000), 0.01);
    // A sine of amplitude 0.5 has an rms of about 0.354, so 0.25 leaves room for coding loss.
    EXPECT_GT(AudioTestSignals::rms(decoded.data() + 16500, 15000), 0.25);
    EXPECT_LT(AudioTestSignals::rms(decoded.data() + 33000, 20000), 0.01);
    size_t onset = 0;
    while (onset < decoded.size() && std::abs(decoded[onset]) < 0.1f)
        ++onset;
    // In the input, the tone first reaches 0.1 at sample 16 002 (0.5 · sin(2π · 440 · 2 / 16000) ≈
    // 0.17), so a tolerance of 12 catches any shift of the burst.
    EXPECT_NEAR(double(onset), 16000.0 + 3.0, 12.0);

    // Asks ffprobe only for codec, rate, channels and duration, printed as key=value lines without
    // section names.
    const QString probe = mustRun(QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
            QStringLiteral("stream=codec_name,sample_rate,channels:format=duration"), QStringLiteral("-of"),
            QStringLiteral("default=nw=1"), opus});
    EXPECT_TRUE(probe.contains(QStringLiteral("codec_name=opus"))) << probe.toStdString();
    EXPECT_TRUE(probe.contains(QStringLiteral("channels=1"))) << probe.toStdString();
    EXPECT_TRUE(probe.contains(QStringLiteral("duration=3.5"))) << probe.toStdString();
}

} // namespace
