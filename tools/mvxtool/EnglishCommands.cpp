// Trying the on-device English recogniser on a recording from a terminal.
#include "MvxCommand.h"

#include "app/english/LocalEnglishTranscriber.h"
#include "kit/audio/CaptureRate.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// An empty error means success; samples are then mono floats.
struct Wav {
    std::vector<float> samples;
    QString error;
};

// Integer PCM (8–32 bit) or 32-bit float WAV, channels mixed down. Only 16 kHz: this tool does
// not resample.
Wav readWav(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("cannot open %1: %2").arg(path, file.errorString())};
    const QByteArray data = file.readAll();
    // Checks "RIFF" at offset 0 and "WAVE" at offset 8; chunks start at 12.
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        return {{}, QStringLiteral("%1 is not a WAV file").arg(path)};
    quint16 format = 0, channels = 0, bits = 0;
    quint32 rate = 0;
    QByteArray pcm;
    // Each chunk has an 8-byte header: a four-letter id and a little-endian length. available
    // clips the length to the bytes that are actually present, so a truncated data chunk yields
    // what is there.
    for (qsizetype at = 12; at + 8 <= data.size();) {
        const QByteArray id = data.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(data.constData() + at + 4);
        const qsizetype body = at + 8;
        const qsizetype available = std::min<qsizetype>(size, data.size() - body);
        if (id == "fmt " && available >= 16) {
            format = qFromLittleEndian<quint16>(data.constData() + body);
            channels = qFromLittleEndian<quint16>(data.constData() + body + 2);
            rate = qFromLittleEndian<quint32>(data.constData() + body + 4);
            // The fmt fields sit at offsets 0, 2, 4 and 14; the byte rate and block align between
            // them are not needed.
            bits = qFromLittleEndian<quint16>(data.constData() + body + 14);
            if (format == 0xFFFE && available >= 26) // extensible: the sub-format's first field
                format = qFromLittleEndian<quint16>(data.constData() + body + 24);
        } else if (id == "data") {
            pcm = data.mid(body, available);
        }
        // Chunk bodies are padded to an even length, so a 7-byte body moves the cursor 8 bytes. A
        // repeated id overwrites what the earlier one set.
        at = body + qsizetype(size) + (size & 1U);
    }
    // Accepts 8, 16, 24 or 32 bits only.
    const bool intPcm = format == 1 && bits >= 8 && bits <= 32 && bits % 8 == 0;
    const bool floatPcm = format == 3 && bits == 32;
    if (channels == 0 || (!intPcm && !floatPcm))
        return {{}, QStringLiteral("%1: only integer PCM or 32-bit float WAV is read").arg(path)};
    if (rate != quint32(captureSampleRate))
        return {{},
            QStringLiteral("%1 is sampled at %2 Hz; convert it first: sox IN -r %3 -c 1 OUT.wav")
                .arg(path)
                .arg(rate)
                .arg(captureSampleRate)};
    const int bytes = bits / 8;
    // A partial trailing frame is dropped: 16-bit stereo is 4 bytes a frame, so 1001 bytes give
    // 250 frames.
    const qsizetype frames = pcm.size() / (bytes * channels);
    std::vector<float> samples(static_cast<size_t>(frames));
    const auto* p = reinterpret_cast<const uchar*>(pcm.constData());
    for (qsizetype f = 0; f < frames; ++f) {
        double sum = 0;
        for (int c = 0; c < channels; ++c, p += bytes) {
            if (floatPcm) {
                float v;
                const quint32 raw = qFromLittleEndian<quint32>(p);
                std::memcpy(&v, &raw, sizeof v);
                sum += v;
            } else if (bytes == 1) {
                // 8-bit WAV is unsigned and centred on 128: 0 maps to -1.0 and 255 to about 0.992.
                sum += (p[0] - 128) / 128.0;
            } else {
                qint32 v = 0;
                for (int b = 0; b < bytes; ++b)
                    v |= qint32(p[b]) << (8 * b);
                // The bytes are assembled little-endian into the low bits, then shifted up so the
                // sample's sign bit lands on bit 31; dividing by 2^31 scales to [-1, 1). 16-bit
                // 0xFFFF becomes -65536, which gives -1/32768.
                v <<= 32 - bits; // sign-extend from the top byte
                sum += v / 2147483648.0;
            }
        }
        // Channels are averaged, not summed, so a mix stays within the range of a single channel.
        samples[static_cast<size_t>(f)] = static_cast<float>(sum / channels);
    }
    return {std::move(samples), {}};
}

struct Outcome {
    std::optional<Result<Attempt, LocalError>> attempt;
    qint64 startupMs = 0;
    qint64 decodeMs = 0;
};

QCoro::Task<Outcome> recognizeSamples(const std::vector<float>& samples)
{
    LocalEnglishTranscriber& transcriber = LocalEnglishTranscriber::shared();
    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    // The probe loads the model, so the timing below is the decoding alone.
    co_await transcriber.probeTranscribes();
    // restart() returns the start-up time and resets the clock for the decode measurement.
    outcome.startupMs = clock.restart();
    outcome.attempt = co_await transcriber.transcribe(samples);
    outcome.decodeMs = clock.elapsed();
    co_return outcome;
}

int recognize(const QStringList& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: mvxtool recognize FILE.wav (16 kHz)\n");
        return 2;
    }
    const Wav wav = readWav(args[0]);
    if (!wav.error.isEmpty()) {
        std::fprintf(stderr, "mvxtool: %s\n", qPrintable(wav.error));
        return 1;
    }
    // waitFor runs an event loop until the coroutine finishes, so attempt has been set by the time
    // it returns.
    const Outcome outcome = QCoro::waitFor(recognizeSamples(wav.samples));
    const auto& result = *outcome.attempt;
    if (!result.ok()) {
        std::fprintf(stderr, "mvxtool: %s\n", qPrintable(result.error().description()));
        return 1;
    }
    const QJsonObject json {{QStringLiteral("text"), result->text},
        {QStringLiteral("averageConfidence"), result->averageConfidence},
        {QStringLiteral("tokenCount"), result->tokenCount}};
    std::printf("%s\n", QJsonDocument(json).toJson(QJsonDocument::Compact).constData());
    const double audioSeconds = static_cast<double>(wav.samples.size()) / captureSampleRate;
    const double decodeSeconds = static_cast<double>(outcome.decodeMs) / 1000.0;
    // Decode time divided by audio length: 10 s decoded in 2.5 s prints 0.250. Empty audio prints
    // 0 instead of dividing by zero.
    std::printf("real-time factor: %.3f (%.2f s of audio decoded in %.2f s; model start-up %.2f s)\n",
        audioSeconds > 0 ? decodeSeconds / audioSeconds : 0.0, audioSeconds, decodeSeconds,
        static_cast<double>(outcome.startupMs) / 1000.0);
    return 0;
}

const MvxCommandRegistration recognizeCommand {{QStringLiteral("recognize"),
    QStringLiteral("FILE.wav — transcribe 16 kHz English speech on this computer"), recognize}};

} // namespace
