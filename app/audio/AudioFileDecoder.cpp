#include "app/audio/AudioFileDecoder.h"

#include "app/audio/ffmpeg/FfmpegModule.h"
#include "kit/audio/CaptureRate.h"
#include "kit/audio/OggOpusReader.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <opus.h>
#include <opus_multistream.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <variant>

#include <sys/stat.h>

namespace AudioFileDecoder {

namespace {

constexpr int outputRate = captureSampleRate;
constexpr int opusRate = 48000;
constexpr int maxOpusFrame16k = 5760 / 3; // 120 ms

double clampSeconds(double maxSeconds)
{
    if (std::isnan(maxSeconds))
        return 0.0;
    return std::clamp(maxSeconds, 0.0, maximumSeconds);
}

qint64 sampleLimit(double maxSeconds)
{
    return qint64(clampSeconds(maxSeconds) * outputRate);
}

DecodeError failure(DecodeError::Kind kind, const QString& path)
{
    return {kind, QFileInfo(path).fileName()};
}

// A FIFO would block the open forever and a device never ends: only regular files are read.
bool isRegularFile(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

qint64 fileSize(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_size) : 0;
}

// Keeps the file open and mapped (or read, where mapping is refused) for the parse.
struct FileBytes {
    QFile file;
    QByteArray copy;
    QByteArrayView view;

    bool open(const QString& path)
    {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const qint64 size = file.size();
        if (size <= 0)
            return true;
        if (uchar* mapped = file.map(0, size)) {
            view = QByteArrayView(reinterpret_cast<const char*>(mapped), size);
            return true;
        }
        copy = file.readAll();
        view = copy;
        return true;
    }
};

// ---- Ogg Opus ----

// An Ogg file whose first stream is not Opus (Vorbis, FLAC, Speex: what most tools write for .ogg);
// FFmpeg reads it instead.
struct NotOpus { };

template <typename T> using OggResult = std::variant<Result<T, DecodeError>, NotOpus>;

OggResult<OggOpusReader::Stream> readOgg(
    const QString& path, qint64 packetSampleLimit = std::numeric_limits<qint64>::max())
{
    FileBytes bytes;
    if (!bytes.open(path))
        return failure(DecodeError::Kind::unreadable, path);
    auto parsed = OggOpusReader::parse(bytes.view, packetSampleLimit);
    if (!parsed) {
        if (parsed.error().kind == OggOpusReader::ReadError::Kind::notOpus)
            return NotOpus {};
        return failure(DecodeError::Kind::unreadable, path);
    }
    return std::move(parsed).value();
}

OggResult<double> oggDuration(const QString& path)
{
    // Packets are only counted, never kept.
    auto read = readOgg(path, 0);
    if (std::holds_alternative<NotOpus>(read))
        return NotOpus {};
    auto& stream = std::get<0>(read);
    if (!stream)
        return stream.error();
    const qint64 fromGranule = stream->finalGranule - stream->preSkip;
    const qint64 fromPackets = stream->packetSamples - stream->preSkip;
    // A damaged final granule can claim millennia; trust it only near what the packets hold
    // (they differ by the end trim, less than a packet, in a sound file).
    if (fromGranule > 0 && isPlausibleGranule(fromGranule, fromPackets))
        return double(fromGranule) / opusRate;
    return std::max(0.0, double(fromPackets) / opusRate);
}

// libopus at 16 kHz, one packet at a time, to mono. Plain streams use a mono decoder (which mixes
// stereo down itself); surround streams a multistream decoder whose channels are averaged.
class OpusPacketDecoder {
public:
    OpusPacketDecoder() = default;
    OpusPacketDecoder(const OpusPacketDecoder&) = delete;
    OpusPacketDecoder& operator=(const OpusPacketDecoder&) = delete;
    ~OpusPacketDecoder()
    {
        if (m_single)
            opus_decoder_destroy(m_single);
        if (m_multi)
            opus_multistream_decoder_destroy(m_multi);
    }

    bool open(const OggOpusReader::Stream& stream)
    {
        int error = OPUS_OK;
        if (stream.mappingFamily == 0 || stream.channelMapping.isEmpty()) {
            m_single = opus_decoder_create(outputRate, 1, &error);
            return error == OPUS_OK && m_single;
        }
        m_channels = stream.channelCount;
        m_multi = opus_multistream_decoder_create(outputRate, m_channels, stream.streamCount, stream.coupledCount,
            reinterpret_cast<const uchar*>(stream.channelMapping.constData()), &error);
        m_interleaved.resize(size_t(m_channels) * maxOpusFrame16k);
        return error == OPUS_OK && m_multi;
    }

    // Writes up to maxOpusFrame16k samples; the count, or a negative libopus error.
    int decode(const QByteArray& packet, float* out)
    {
        const auto* data = reinterpret_cast<const uchar*>(packet.constData());
        const auto length = opus_int32(packet.size());
        if (m_single)
            return opus_decode_float(m_single, data, length, out, maxOpusFrame16k, 0);
        const int frames
            = opus_multistream_decode_float(m_multi, data, length, m_interleaved.data(), maxOpusFrame16k, 0);
        for (int i = 0; i < frames; ++i) {
            float sum = 0.0f;
            for (int c = 0; c < m_channels; ++c)
                sum += m_interleaved[size_t(i) * size_t(m_channels) + size_t(c)];
            out[i] = sum / float(m_channels);
        }
        return frames;
    }

private:
    OpusDecoder* m_single = nullptr;
    OpusMSDecoder* m_multi = nullptr;
    int m_channels = 1;
    std::vector<float> m_interleaved;
};

OggResult<std::vector<float>> decodeOgg(const QString& path, double maxSeconds)
{
    const double seconds = clampSeconds(maxSeconds);
    // The pre-skip is not known before the parse; collect enough for the largest one.
    auto read = readOgg(path, 65535 + qint64(std::ceil(seconds * opusRate)));
    if (std::holds_alternative<NotOpus>(read))
        return NotOpus {};
    auto& parsed = std::get<0>(read);
    if (!parsed)
        return parsed.error();
    const OggOpusReader::Stream& stream = *parsed;
    if (stream.packets.empty())
        return failure(DecodeError::Kind::empty, path);

    const qint64 limit = stream.preSkip + qint64(std::ceil(seconds * opusRate));
    size_t selected = 0;
    qint64 total = 0;
    while (selected < stream.packets.size()) {
        total += OggOpusReader::sampleCount(stream.packets[selected]);
        ++selected;
        if (total >= limit)
            break;
    }

    OpusPacketDecoder decoder;
    if (!decoder.open(stream))
        return failure(DecodeError::Kind::unreadable, path);

    std::vector<float> samples;
    samples.reserve(size_t(total / 3) + maxOpusFrame16k);
    for (size_t i = 0; i < selected; ++i) {
        const QByteArray& packet = stream.packets[i];
        const size_t at = samples.size();
        samples.resize(at + maxOpusFrame16k);
        const int decoded = decoder.decode(packet, samples.data() + at);
        if (decoded < 0)
            return failure(DecodeError::Kind::unreadable, path);
        samples.resize(at + size_t(decoded));
    }

    const size_t skip = std::min(samples.size(), size_t(stream.preSkip / 3));
    samples.erase(samples.begin(), samples.begin() + qsizetype(skip));
    if (!isPlausibleOggLength(qint64(samples.size()), total, stream.preSkip))
        return failure(DecodeError::Kind::unreadable, path);
    return samples;
}

} // namespace

std::chrono::milliseconds timeBudget(qint64 fileSize)
{
    // Generous for real files (a ten-minute WAV decodes in well under a second) and for a loaded
    // machine, yet no file holds a job for more than two minutes.
    using namespace std::chrono;
    const milliseconds proportional {std::max<qint64>(fileSize, 0) / (8 * 1024) * 1000 / 1024}; // 8 MB/s
    return std::min<milliseconds>(seconds(20) + proportional, seconds(120));
}

bool usesOggPath(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("ogg") || extension == QLatin1String("opus") || extension == QLatin1String("oga");
}

bool isPlausibleOggLength(qint64 decodedSamples, qint64 selectedSamples, int preSkip)
{
    // In 48 kHz samples, so that exactly 10 % is not lost to rounding.
    const qint64 expected = std::max<qint64>(0, selectedSamples - preSkip);
    if (expected == 0)
        return true;
    return 10 * std::abs(3 * decodedSamples - expected) <= expected;
}

Result<double, DecodeError> durationOfFile(const QString& path)
{
    if (!isRegularFile(path))
        return failure(DecodeError::Kind::unreadable, path);
    if (usesOggPath(path)) {
        if (auto ogg = oggDuration(path); !std::holds_alternative<NotOpus>(ogg))
            return std::get<0>(std::move(ogg));
    }
    return FfmpegModule::duration(path, timeBudget(fileSize(path)));
}

bool isPlausibleGranule(qint64 fromGranule, qint64 fromPackets)
{
    constexpr qint64 slack = 2 * 5760; // two of the longest packets
    return std::abs(fromGranule - fromPackets) <= std::max(slack, std::abs(fromPackets) / 10);
}

Result<std::vector<float>, DecodeError> decodeFile(const QString& path, double maxSeconds)
{
    return decodeFileWithin(path, maxSeconds, timeBudget(fileSize(path)));
}

Result<std::vector<float>, DecodeError> decodeFileWithin(
    const QString& path, double maxSeconds, std::chrono::milliseconds budget)
{
    if (!isRegularFile(path))
        return failure(DecodeError::Kind::unreadable, path);
    auto decoded = [&]() -> Result<std::vector<float>, DecodeError> {
        if (usesOggPath(path)) {
            if (auto ogg = decodeOgg(path, maxSeconds); !std::holds_alternative<NotOpus>(ogg))
                return std::get<0>(std::move(ogg));
        }
        return FfmpegModule::decode(path, clampSeconds(maxSeconds), budget);
    }();
    if (!decoded)
        return decoded;
    std::vector<float>& samples = *decoded;
    if (samples.empty())
        return failure(DecodeError::Kind::empty, path);
    const qint64 limit = sampleLimit(maxSeconds);
    if (qint64(samples.size()) > limit)
        samples.resize(size_t(limit));
    return decoded;
}

// The future is a named local, not a temporary inside the co_await: GCC 12 destroys temporaries
// of an awaited expression twice.
QCoro::Task<Result<double, DecodeError>> duration(QUrl url)
{
    if (!url.isLocalFile())
        co_return DecodeError {DecodeError::Kind::unreadable, url.fileName()};
    const QString path = url.toLocalFile();
    QFuture<Result<double, DecodeError>> future = QtConcurrent::run(&durationOfFile, path);
    Result<double, DecodeError> result = co_await future;
    co_return result;
}

QCoro::Task<Result<std::vector<float>, DecodeError>> decode(QUrl url, double maxSeconds)
{
    if (!url.isLocalFile())
        co_return DecodeError {DecodeError::Kind::unreadable, url.fileName()};
    const QString path = url.toLocalFile();
    QFuture<Result<std::vector<float>, DecodeError>> future = QtConcurrent::run(&decodeFile, path, maxSeconds);
    Result<std::vector<float>, DecodeError> result = co_await future;
    co_return result;
}

} // namespace AudioFileDecoder
