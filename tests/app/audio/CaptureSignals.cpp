/*
 * Produces test inputs for the capture tests: a spoken sentence made by espeak-ng, sox conversions
 * of it into raw frames of any layout, and synthetic sine frames. All generated files go into one
 * temporary directory per process and are reused once they exist. speechSpan and correlation
 * measure where sound lies in a 16 kHz buffer and how closely two buffers match. They let tests
 * compare captured audio with the sox reference even when lengths and offsets differ.
 */
#include "CaptureSignals.h"

#include "ExternalTool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <numbers>

namespace CaptureSignals {

namespace {

// The directory is a function-local static, so it is created on first use and shared by every
// later call in the process. QTemporaryDir fills in the XXXXXX suffix.
QTemporaryDir& workDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/mvx-capture-XXXXXX"));
    return dir;
}

// Returns the sox encoding and bit-depth options for a Qt sample format. Float, and any format not
// listed, map to 32-bit floating point.
QStringList encodingArgs(QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8:
        return {QStringLiteral("-e"), QStringLiteral("unsigned-integer"), QStringLiteral("-b"), QStringLiteral("8")};
    case QAudioFormat::Int16:
        return {QStringLiteral("-e"), QStringLiteral("signed-integer"), QStringLiteral("-b"), QStringLiteral("16")};
    case QAudioFormat::Int32:
        return {QStringLiteral("-e"), QStringLiteral("signed-integer"), QStringLiteral("-b"), QStringLiteral("32")};
    default:
        return {QStringLiteral("-e"), QStringLiteral("floating-point"), QStringLiteral("-b"), QStringLiteral("32")};
    }
}

} // namespace

QString speechWav()
{
    const QString path = workDir().filePath(QStringLiteral("speech.wav"));
    // The WAV is only synthesised when the file is missing, so later tests reuse the same
    // recording. The -s option sets espeak-ng's speaking rate.
    if (!QFile::exists(path))
        mustRun(QStringLiteral("espeak-ng"),
            {QStringLiteral("-w"), path, QStringLiteral("-s"), QStringLiteral("150"),
                QStringLiteral("Please record this whole sentence, from the first word to the very last one.")});
    return path;
}

QByteArray rawFrames(const QString& wav, int rate, int channels, QAudioFormat::SampleFormat format)
{
    // The cache file name holds the rate, the channel count and the numeric sample format. A
    // second request for the same layout reads the existing file instead of running sox again.
    const QString out = workDir().filePath(
        QStringLiteral("frames-%1-%2-%3.raw").arg(rate).arg(channels).arg(static_cast<int>(format)));
    if (!QFile::exists(out)) {
        QStringList args {wav, QStringLiteral("-t"), QStringLiteral("raw")};
        args << encodingArgs(format) << QStringLiteral("-r") << QString::number(rate) << QStringLiteral("-c")
             << QString::number(channels) << out;
        // Without dither the conversion is deterministic.
        args.prepend(QStringLiteral("-D"));
        mustRun(QStringLiteral("sox"), args);
    }
    QFile file(out);
    // If the file can't be opened, the result is an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<float> reference16k(const QString& wav)
{
    const QByteArray bytes = rawFrames(wav, 16000, 1, QAudioFormat::Float);
    // Any trailing bytes that don't make up a whole float are dropped. memcpy reads the raw bytes
    // in the host's byte order without casting the byte buffer.
    std::vector<float> samples(static_cast<std::size_t>(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

QAudioFormat format(int rate, int channels, QAudioFormat::SampleFormat sampleFormat)
{
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleFormat(sampleFormat);
    return f;
}

QByteArray sineFrames(const QAudioFormat& format, double frequency, double amplitude, int frames)
{
    QByteArray out(static_cast<qsizetype>(frames) * format.bytesPerFrame(), Qt::Uninitialized);
    char* p = out.data();
    for (int n = 0; n < frames; ++n) {
        // The phase depends only on the frame index and the rate, so every channel of a frame gets
        // the same value v.
        const double v = amplitude * std::sin(2 * std::numbers::pi * frequency * n / format.sampleRate());
        for (int c = 0; c < format.channelCount(); ++c) {
            switch (format.sampleFormat()) {
            case QAudioFormat::UInt8:
                *p = static_cast<char>(static_cast<unsigned char>(std::lround(128 + v * 127)));
                break;
            case QAudioFormat::Int16: {
                const qint16 s = static_cast<qint16>(std::lround(v * 32767));
                std::memcpy(p, &s, sizeof s);
                break;
            }
            case QAudioFormat::Int32: {
                // memcpy writes each sample into the char buffer without needing it to be aligned.
                const qint32 s = static_cast<qint32>(std::llround(v * 2147483647.0));
                std::memcpy(p, &s, sizeof s);
                break;
            }
            default: {
                const float s = static_cast<float>(v);
                std::memcpy(p, &s, sizeof s);
            }
            }
            // The pointer moves one sample at a time, so channels end up interleaved within each
            // frame.
            p += format.bytesPerSample();
        }
    }
    return out;
}

std::pair<long, long> speechSpan(const std::vector<float>& samples, float threshold)
{
    // Windows are 320 samples long (20 ms at 16 kHz) and advance by half a window, so they
    // overlap.
    constexpr long window = 320;
    long first = -1;
    long last = -1;
    for (long start = 0; start + window <= static_cast<long>(samples.size()); start += window / 2) {
        double sum = 0;
        for (long i = start; i < start + window; ++i)
            sum += samples[i] * samples[i];
        if (std::sqrt(sum / window) > threshold) {
            if (first < 0)
                first = start;
            // last is the end of the latest loud window, not its start. For example, if only the
            // window starting at 480 is loud, the result is {480, 800}. Input shorter than 320
            // samples returns {-1, -1}.
            last = start + window;
        }
    }
    return {first, last};
}

double correlation(const std::vector<float>& a, const std::vector<float>& b, int maxLag, int* bestLag)
{
    // Starting at −2 means the first lag tried always becomes the best, so bestLag is set whenever
    // maxLag ≥ 0. A later lag only replaces it if it is strictly better, so ties keep the most
    // negative lag.
    double best = -2;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double ab = 0, aa = 0, bb = 0;
        for (long i = 0; i < static_cast<long>(a.size()); ++i) {
            const long j = i + lag;
            // Pairs where a lagged index falls outside b are skipped, so each lag only uses the
            // overlap.
            if (j < 0 || j >= static_cast<long>(b.size()))
                continue;
            ab += double(a[i]) * b[j];
            aa += double(a[i]) * a[i];
            bb += double(b[j]) * b[j];
        }
        // If either side has no energy in the overlap, the correlation counts as 0.
        const double c = (aa > 0 && bb > 0) ? ab / std::sqrt(aa * bb) : 0;
        if (c > best) {
            best = c;
            if (bestLag != nullptr)
                *bestLag = lag;
        }
    }
    return best;
}

} // namespace CaptureSignals
