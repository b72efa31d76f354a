/*
 * Decodes uploaded audio into 16 kHz mono floats without the client's code. WAV is checked field
 * by field against a canonical 44-byte header; Ogg Opus goes through libopusfile, and its 48 kHz
 * output is thinned to every third frame. Any failed check sets error and returns at once.
 */
#include "UploadedAudio.h"

#include <QtEndian>

#include <opusfile.h>

#include <memory>

namespace {
// These read little-endian fields at a byte offset; callers check the length first.
quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 u16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
} // namespace

UploadedAudio UploadedAudio::fromWav(const QByteArray& bytes)
{
    UploadedAudio audio;
    audio.format = QStringLiteral("wav");
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt ") {
        audio.error = QStringLiteral("not a RIFF/WAVE file");
        return audio;
    }
    // Requires format 1 (PCM), one channel, 16000 Hz, 16 bits, and the data chunk directly after a
    // 16-byte fmt chunk.
    if (u16(bytes, 20) != 1 || u16(bytes, 22) != 1 || u32(bytes, 24) != 16000 || u16(bytes, 34) != 16
        || bytes.mid(36, 4) != "data") {
        audio.error = QStringLiteral("not 16-bit mono 16 kHz PCM");
        return audio;
    }
    const quint32 dataSize = u32(bytes, 40);
    // Both size fields must fit the file: one second is 32000 data bytes, in a 32044-byte file,
    // with 36 + 32000 = 32036 in the RIFF size.
    if (qsizetype(dataSize) != bytes.size() - 44 || u32(bytes, 4) != 36 + dataSize) {
        audio.error = QStringLiteral("size fields disagree with the file");
        return audio;
    }
    audio.samples.reserve(dataSize / 2);
    for (qsizetype at = 44; at + 1 < bytes.size(); at += 2)
        audio.samples.push_back(float(qint16(u16(bytes, at))) / 32767.0f);
    return audio;
}

UploadedAudio UploadedAudio::fromOggOpus(const QByteArray& bytes)
{
    UploadedAudio audio;
    audio.format = QStringLiteral("ogg_opus");
    int error = 0;
    std::unique_ptr<OggOpusFile, void (*)(OggOpusFile*)> file(
        op_open_memory(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()), &error),
        op_free);
    if (!file) {
        audio.error = QStringLiteral("libopusfile refused the stream (%1)").arg(error);
        return audio;
    }
    if (op_channel_count(file.get(), -1) != 1) {
        audio.error = QStringLiteral("not mono");
        return audio;
    }
    // 5760 frames is 120 ms at 48 kHz, the longest Opus packet, so a single read can hold a whole
    // packet.
    std::vector<float> pcm(5760);
    long long frame = 0;
    for (;;) {
        const int n = op_read_float(file.get(), pcm.data(), int(pcm.size()), nullptr);
        if (n < 0) {
            audio.error = QStringLiteral("decoding failed (%1)").arg(n);
            return audio;
        }
        if (n == 0)
            break;
        // frame runs across reads, so the every-third pattern continues over buffer boundaries:
        // 4800 decoded frames give 1600 samples.
        for (int i = 0; i < n; ++i, ++frame)
            if (frame % 3 == 0)
                audio.samples.push_back(pcm[size_t(i)]);
    }
    audio.decodedFrames48k = frame;
    return audio;
}
