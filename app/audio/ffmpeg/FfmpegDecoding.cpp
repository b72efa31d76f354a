/*
 * Reads local audio files through FFmpeg into 16 kHz mono float samples and reports their
 * duration. Each call opens the file under a time budget, which FFmpeg's interrupt callback and
 * the decode loop both enforce. Decoding reads packets of the best audio stream and feeds them to
 * the decoder. MonoConverter then resamples each frame into the output vector until the sample
 * limit is reached. Damage or a passed deadline ends decoding but keeps what was produced, and
 * only an empty result then counts as unreadable. The functions are exported as one table of
 * pointers, carrying a version for the loading side to check.
 */
#include "app/audio/ffmpeg/FfmpegDecoding.h"

#include "kit/audio/CaptureRate.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

constexpr int outputRate = captureSampleRate;

// Errors carry only the file name, not the full path.
DecodeError failure(DecodeError::Kind kind, const QString& path)
{
    return {kind, QFileInfo(path).fileName()};
}

// ---- FFmpeg ----

void quietFfmpeg()
{
    // av_log_set_level sets process-wide state, so it is applied once, from whichever thread
    // decodes first.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

struct FormatCloser {
    // Each deleter wraps FFmpeg's free-by-address call so that unique_ptr can own the object.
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
    // A nonzero return tells FFmpeg to abort the blocking operation in progress.
    static int interrupt(void* self) { return static_cast<const Deadline*>(self)->passed() ? 1 : 0; }
};

FormatPtr openFormat(const QString& path, Deadline& deadline)
{
    quietFfmpeg();
    // An absolute path behind a file: prefix keeps a name containing ':' from being taken as
    // another protocol.
    const QByteArray url = "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath());
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        av_dict_free(&options);
        return nullptr;
    }
    // Points at the caller's Deadline, which must outlive the returned context; both callers
    // declare it before the FormatPtr, so it is destroyed after the context.
    context->interrupt_callback = AVIOInterruptCB {&Deadline::interrupt, &deadline};
    // On failure, avformat_open_input frees the context itself, which is why it is wrapped only
    // after success.
    const int opened = avformat_open_input(&context, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return nullptr;
    FormatPtr format(context);
    // Probing reads packets and can hit the deadline; on this path the FormatPtr closes the input.
    if (avformat_find_stream_info(context, nullptr) < 0)
        return nullptr;
    return format;
}

// Prefers the container's duration in AV_TIME_BASE units, and otherwise takes the longest stream
// duration. A stream duration of 480000 in time base 1/16000 gives 30 s. Returns 0 when nothing is
// known.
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
    // A zero or non-finite duration is reported as unreadable.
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

    // Checked by the caller between frames; a frame that is already being converted is converted
    // whole.
    bool full() const { return qint64(m_out.size()) >= m_limit; }

    bool add(const AVFrame* frame)
    {
        // On a format change, the old resampler's held-back samples are flushed into the output
        // first, then a new resampler is built for this frame. If either step fails, the frame
        // fails.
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
        // The old resampler is dropped first, so after a failure none is left and matches() is
        // false, and the next frame tries to configure again.
        m_swr.reset();
        av_channel_layout_uninit(&m_layout);
        if (av_channel_layout_copy(&m_layout, &frame->ch_layout) < 0)
            return false;
        m_rate = frame->sample_rate;
        m_format = frame->format;
        AVChannelLayout input {};
        // When the order is unspecified or there is no channel count, the default layout for that
        // count (at least 1) is used, so swresample can still downmix.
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
        // m_rate <= 0 rejects frames that carry no sample rate.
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
        // Gives an upper bound on the output for inCount more input, including held-back samples;
        // 1024 samples at 48 kHz give about 342 at 16 kHz, plus any delay.
        const int room = swr_get_out_samples(m_swr.get(), inCount);
        if (room < 0)
            return false;
        const size_t at = m_out.size();
        // The vector grows to the bound, swr_convert writes straight into it, and it is then
        // shrunk to what was produced.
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
    // Owns a copy of the current input layout, released in configure() and in the destructor.
    AVChannelLayout m_layout {};
};

// seconds: already clamped by the caller.
Result<std::vector<float>, DecodeError> decodeWithFfmpeg(
    const QString& path, double seconds, std::chrono::milliseconds budget)
{
    // For example, 30 seconds gives a limit of 480000 samples.
    const qint64 limit = qint64(seconds * outputRate);
    Deadline deadline {std::chrono::steady_clock::now() + budget};
    const FormatPtr format = openFormat(path, deadline);
    if (!format)
        return failure(DecodeError::Kind::unreadable, path);

    const AVCodec* codec = nullptr;
    // A file with no audio stream is reported as noAudio rather than unreadable.
    const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (streamIndex == AVERROR_STREAM_NOT_FOUND)
        return failure(DecodeError::Kind::noAudio, path);
    if (streamIndex < 0 || !codec)
        return failure(DecodeError::Kind::unreadable, path);
    // Other streams are marked discarded so the demuxer skips their packets.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVStream* stream = format->streams[streamIndex];

    std::unique_ptr<AVCodecContext, CodecFreer> codecContext(avcodec_alloc_context3(codec));
    if (!codecContext || avcodec_parameters_to_context(codecContext.get(), stream->codecpar) < 0
        || avcodec_open2(codecContext.get(), codec, nullptr) < 0)
        return failure(DecodeError::Kind::unreadable, path);

    std::vector<float> samples;
    const double known = containerSeconds(format.get());
    // Reserves for the shorter of the requested and container durations, plus one second: a 10 s
    // file with 60 s requested reserves 176000 samples.
    const double expected = std::isfinite(known) && known > 0 ? std::min(seconds, known) : seconds;
    samples.reserve(size_t(expected * outputRate) + outputRate);
    MonoConverter out(samples, limit);

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame)
        return failure(DecodeError::Kind::unreadable, path);

    bool decodeFailed = false;
    // Pulls every frame the decoder has ready. A receive error is recorded and reading goes on,
    // and false comes back only when conversion fails, which ends the whole decode.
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
            // Released before the next receive so the same frame can be reused.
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
            // A null packet puts the decoder into drain mode, so its last frames come out in the
            // drainFrames call below.
            avcodec_send_packet(codecContext.get(), nullptr);
        } else {
            // Packets of other streams are dropped without calling drainFrames.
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
    // The resampler is flushed only after the end of input with room left; a stop at the limit or
    // at the deadline skips it.
    if (endOfInput && !out.full() && !out.finish())
        return failure(DecodeError::Kind::unreadable, path);

    // Past the deadline what decoded so far is kept, as after damage; with nothing, the file is refused.
    if (samples.empty() && (decodeFailed || deadline.passed()))
        return failure(DecodeError::Kind::unreadable, path);
    return samples;
}

} // namespace

namespace FfmpegDecoding {

Result<double, DecodeError> duration(const QString& path, std::chrono::milliseconds budget)
{
    return ffmpegDuration(path, budget);
}

Result<std::vector<float>, DecodeError> decode(const QString& path, double seconds, std::chrono::milliseconds budget)
{
    return decodeWithFfmpeg(path, seconds, budget);
}

} // namespace FfmpegDecoding

// Exported with default visibility so the loader can look it up by name; the table is a
// function-local static, built once.
extern "C" __attribute__((visibility("default"))) const FfmpegDecoding::Functions* meravox_ffmpeg_functions()
{
    static const FfmpegDecoding::Functions functions {
        FfmpegDecoding::version, &FfmpegDecoding::duration, &FfmpegDecoding::decode};
    return &functions;
}
