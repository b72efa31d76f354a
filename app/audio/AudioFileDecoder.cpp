#include "audio/AudioFileDecoder.h"

#include "audio/CaptureRate.h"
#include "audio/OggOpusReader.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}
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

// ---- FFmpeg ----

void quietFfmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct SwrFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;

// Local files only: a playlist inside a dropped file must not make FFmpeg open URLs.
// Ends FFmpeg's work once the deadline has passed: its demuxers can crawl over a damaged tail for
// minutes (a WAV ending in zeros is read as countless empty chunks).
struct Deadline {
    std::chrono::steady_clock::time_point at;
    bool passed() const { return std::chrono::steady_clock::now() >= at; }
    static int interrupt(void* self) { return static_cast<const Deadline*>(self)->passed() ? 1 : 0; }
};

FormatPtr openFormat(const QString& path, Deadline& deadline)
{
    quietFfmpeg();
    const QByteArray url = "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath());
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        av_dict_free(&options);
        return nullptr;
    }
    context->interrupt_callback = AVIOInterruptCB {&Deadline::interrupt, &deadline};
    const int opened = avformat_open_input(&context, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return nullptr;
    FormatPtr format(context);
    if (avformat_find_stream_info(context, nullptr) < 0)
        return nullptr;
    return format;
}

double containerSeconds(const AVFormatContext* context)
{
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        return double(context->duration) / AV_TIME_BASE;
    double longest = 0.0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            longest = std::max(longest, double(stream->duration) * av_q2d(stream->time_base));
    }
    return longest;
}

Result<double, DecodeError> ffmpegDuration(const QString& path, std::chrono::milliseconds budget)
{
    Deadline deadline {std::chrono::steady_clock::now() + budget};
    const FormatPtr format = openFormat(path, deadline);
    if (!format)
        return failure(DecodeError::Kind::unreadable, path);
    const double seconds = containerSeconds(format.get());
    if (!std::isfinite(seconds) || seconds <= 0.0)
        return failure(DecodeError::Kind::unreadable, path);
    return seconds;
}

// Converts decoded frames to 16 kHz mono float, rebuilding the resampler when a stream changes
// its rate, sample format or channels midway.
class MonoConverter {
public:
    MonoConverter(std::vector<float>& out, qint64 limit)
        : m_out(out)
        , m_limit(limit)
    {
    }
    ~MonoConverter() { av_channel_layout_uninit(&m_layout); }
    MonoConverter(const MonoConverter&) = delete;
    MonoConverter& operator=(const MonoConverter&) = delete;

    bool full() const { return qint64(m_out.size()) >= m_limit; }

    bool add(const AVFrame* frame)
    {
        if (!matches(frame) && ((m_swr && !convert(nullptr)) || !configure(frame)))
            return false;
        return convert(frame);
    }

    // Flushes what the resampler still holds.
    bool finish() { return !m_swr || convert(nullptr); }

private:
    bool matches(const AVFrame* frame) const
    {
        return m_swr && frame->sample_rate == m_rate && frame->format == m_format
            && av_channel_layout_compare(&frame->ch_layout, &m_layout) == 0;
    }

    bool configure(const AVFrame* frame)
    {
        m_swr.reset();
        av_channel_layout_uninit(&m_layout);
        if (av_channel_layout_copy(&m_layout, &frame->ch_layout) < 0)
            return false;
        m_rate = frame->sample_rate;
        m_format = frame->format;
        AVChannelLayout input {};
        if (m_layout.order == AV_CHANNEL_ORDER_UNSPEC || m_layout.nb_channels <= 0)
            av_channel_layout_default(&input, std::max(m_layout.nb_channels, 1));
        else if (av_channel_layout_copy(&input, &m_layout) < 0)
            return false;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        SwrContext* swr = nullptr;
        const int configured = swr_alloc_set_opts2(
            &swr, &mono, AV_SAMPLE_FMT_FLT, outputRate, &input, AVSampleFormat(m_format), m_rate, 0, nullptr);
        av_channel_layout_uninit(&input);
        m_swr.reset(swr);
        if (configured < 0 || !m_swr || m_rate <= 0 || swr_init(m_swr.get()) < 0) {
            m_swr.reset();
            return false;
        }
        return true;
    }

    // One frame, or with null what the resampler holds back.
    bool convert(const AVFrame* frame)
    {
        const int inCount = frame ? frame->nb_samples : 0;
        const int room = swr_get_out_samples(m_swr.get(), inCount);
        if (room < 0)
            return false;
        const size_t at = m_out.size();
        m_out.resize(at + size_t(room));
        uint8_t* outPlanes[] = {reinterpret_cast<uint8_t*>(m_out.data() + at)};
        const int produced = swr_convert(
            m_swr.get(), outPlanes, room, frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inCount);
        m_out.resize(at + size_t(std::max(produced, 0)));
        return produced >= 0;
    }

    std::vector<float>& m_out;
    qint64 m_limit;
    std::unique_ptr<SwrContext, SwrFreer> m_swr;
    int m_rate = 0;
    int m_format = -1;
    AVChannelLayout m_layout {};
};

Result<std::vector<float>, DecodeError> decodeWithFfmpeg(
    const QString& path, double maxSeconds, std::chrono::milliseconds budget)
{
    const double seconds = clampSeconds(maxSeconds);
    const qint64 limit = sampleLimit(seconds);
    Deadline deadline {std::chrono::steady_clock::now() + budget};
    const FormatPtr format = openFormat(path, deadline);
    if (!format)
        return failure(DecodeError::Kind::unreadable, path);

    const AVCodec* codec = nullptr;
    const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (streamIndex == AVERROR_STREAM_NOT_FOUND)
        return failure(DecodeError::Kind::noAudio, path);
    if (streamIndex < 0 || !codec)
        return failure(DecodeError::Kind::unreadable, path);
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVStream* stream = format->streams[streamIndex];

    std::unique_ptr<AVCodecContext, CodecFreer> codecContext(avcodec_alloc_context3(codec));
    if (!codecContext || avcodec_parameters_to_context(codecContext.get(), stream->codecpar) < 0
        || avcodec_open2(codecContext.get(), codec, nullptr) < 0)
        return failure(DecodeError::Kind::unreadable, path);

    std::vector<float> samples;
    const double known = containerSeconds(format.get());
    const double expected = std::isfinite(known) && known > 0 ? std::min(seconds, known) : seconds;
    samples.reserve(size_t(expected * outputRate) + outputRate);
    MonoConverter out(samples, limit);

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame)
        return failure(DecodeError::Kind::unreadable, path);

    bool decodeFailed = false;
    auto drainFrames = [&]() -> bool {
        while (!out.full()) {
            const int received = avcodec_receive_frame(codecContext.get(), frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0) {
                decodeFailed = true;
                return true;
            }
            const bool converted = out.add(frame.get());
            av_frame_unref(frame.get());
            if (!converted)
                return false;
        }
        return true;
    };

    bool endOfInput = false;
    // The deadline is checked here as well as inside FFmpeg's reads, so that decoding which spins
    // without reading (packets that yield nothing) is bounded too.
    while (!out.full() && !endOfInput && !deadline.passed()) {
        const int read = av_read_frame(format.get(), packet.get());
        if (read < 0) {
            // End of file, or damage: keep what decoded before it.
            endOfInput = true;
            avcodec_send_packet(codecContext.get(), nullptr);
        } else {
            const bool ours = packet->stream_index == streamIndex;
            // A damaged packet is skipped, as players do.
            if (ours && avcodec_send_packet(codecContext.get(), packet.get()) < 0)
                decodeFailed = true;
            av_packet_unref(packet.get());
            if (!ours)
                continue;
        }
        if (!drainFrames())
            return failure(DecodeError::Kind::unreadable, path);
    }
    if (endOfInput && !out.full() && !out.finish())
        return failure(DecodeError::Kind::unreadable, path);

    // Past the deadline what decoded so far is kept, as after damage; with nothing, the file is refused.
    if (samples.empty() && (decodeFailed || deadline.passed()))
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
    return ffmpegDuration(path, timeBudget(fileSize(path)));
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
        return decodeWithFfmpeg(path, maxSeconds, budget);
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
