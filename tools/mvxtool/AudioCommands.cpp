// Audio formats from a terminal: encode, decode, measure and plan chunks with the program's own code.
#include "MvxCommand.h"

#include "app/audio/AudioFileDecoder.h"
#include "kit/audio/AudioChunkPlanner.h"
#include "kit/audio/CaptureRate.h"
#include "kit/audio/OpusEncoder.h"
#include "kit/audio/WavEncoder.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <optional>

namespace {

// Splits "--name value" options from positional arguments; nullopt on an unknown or valueless option.
std::optional<QStringList> positionals(const QStringList& args, QMap<QString, QString>& options)
{
    // The options map holds both the accepted names and their defaults, so any "--" word not
    // preset in it is rejected. For ["in.wav", "--bitrate", "32000", "out.opus"], rest is
    // ["in.wav", "out.opus"] and "--bitrate" becomes "32000". The word after an option is always
    // taken as its value, even if it starts with "--"; an option in last place returns nullopt.
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (!args[i].startsWith(QLatin1String("--"))) {
            rest << args[i];
            continue;
        }
        if (!options.contains(args[i]) || i + 1 >= args.size())
            return std::nullopt;
        options[args[i]] = args[i + 1];
        ++i;
    }
    return rest;
}

// Returns 2, the status for misuse, so a command can write "return usage(...)".
int usage(const char* text)
{
    std::fprintf(stderr, "usage: mvxtool %s\n", text);
    return 2;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed or short
    // write leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "mvxtool: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Prints the decoder's own error description and returns nullopt, so callers only need to return
// 1.
std::optional<std::vector<float>> decodeOrReport(const QString& path, double maxSeconds)
{
    auto decoded = AudioFileDecoder::decodeFile(path, maxSeconds);
    if (!decoded) {
        std::fprintf(stderr, "%s\n", qPrintable(decoded.error().description()));
        return std::nullopt;
    }
    return std::move(decoded).value();
}

int encodeOpus(const QStringList& args)
{
    const char* text = "encode-opus IN OUT.opus [--bitrate BPS]";
    // The default is kept as text so that it passes through the same toInt check as a value the
    // user gives.
    QMap<QString, QString> options {{QStringLiteral("--bitrate"), QStringLiteral("24000")}};
    const auto files = positionals(args, options);
    bool ok = false;
    const int bitRate = options.value(QStringLiteral("--bitrate")).toInt(&ok);
    // A value that does not parse (such as "24k"), or one that is zero or negative, is treated as
    // misuse (status 2), the same as a wrong file count.
    if (!files || files->size() != 2 || !ok || bitRate <= 0)
        return usage(text);
    const auto samples = decodeOrReport(files->at(0), AudioFileDecoder::maximumSeconds);
    if (!samples)
        return 1;
    const auto encoded = OpusEncoder::encode(*samples, bitRate);
    if (!encoded) {
        std::fprintf(stderr, "mvxtool: %s\n", qPrintable(encoded.error().description()));
        return 1;
    }
    return writeFile(files->at(1), *encoded) ? 0 : 1;
}

int encodeWav(const QStringList& args)
{
    QMap<QString, QString> options;
    const auto files = positionals(args, options);
    if (!files || files->size() != 2)
        return usage("encode-wav IN OUT.wav");
    const auto samples = decodeOrReport(files->at(0), AudioFileDecoder::maximumSeconds);
    if (!samples)
        return 1;
    return writeFile(files->at(1), WavEncoder::encode(*samples)) ? 0 : 1;
}

int decode(const QStringList& args)
{
    const char* text = "decode IN OUT.wav [--max-seconds S]";
    // The default is the decoder's own maximum, written out by QString::number and parsed back
    // below.
    QMap<QString, QString> options {
        {QStringLiteral("--max-seconds"), QString::number(AudioFileDecoder::maximumSeconds)}};
    const auto files = positionals(args, options);
    bool ok = false;
    const double maxSeconds = options.value(QStringLiteral("--max-seconds")).toDouble(&ok);
    // Only parsing is checked here; the value goes to the decoder as given.
    if (!files || files->size() != 2 || !ok)
        return usage(text);
    const auto samples = decodeOrReport(files->at(0), maxSeconds);
    if (!samples)
        return 1;
    if (!writeFile(files->at(1), WavEncoder::encode(*samples)))
        return 1;
    // The file's own duration where its container states one; otherwise what was decoded.
    const auto duration = AudioFileDecoder::durationOfFile(files->at(0));
    // The fallback divides the sample count by the capture rate; at 16000 Hz, 32000 samples print
    // duration=2.000.
    const double seconds = duration ? *duration : double(samples->size()) / captureSampleRate;
    std::printf("duration=%.3f samples=%zu\n", seconds, samples->size());
    return 0;
}

int duration(const QStringList& args)
{
    if (args.size() != 1)
        return usage("duration IN");
    const auto seconds = AudioFileDecoder::durationOfFile(args[0]);
    if (!seconds) {
        std::fprintf(stderr, "%s\n", qPrintable(seconds.error().description()));
        return 1;
    }
    // Three decimals, with no unit or label, so that a script can read the number directly.
    std::printf("%.3f\n", *seconds);
    return 0;
}

int plan(const QStringList& args)
{
    const char* text = "plan IN [--max-samples N]";
    // Kept as text so it passes the same toLongLong and positive check as a value the user gives.
    QMap<QString, QString> options {{QStringLiteral("--max-samples"), QStringLiteral("928000")}};
    const auto files = positionals(args, options);
    bool ok = false;
    const qsizetype maxSamples = options.value(QStringLiteral("--max-samples")).toLongLong(&ok);
    if (!files || files->size() != 1 || !ok || maxSamples <= 0)
        return usage(text);
    const auto samples = decodeOrReport(files->at(0), AudioFileDecoder::maximumSeconds);
    if (!samples)
        return 1;
    // Each range is printed as a line "start end" in sample indices, in the order the planner
    // returns them.
    for (const auto& range : AudioChunkPlanner::plan(*samples, maxSamples))
        std::printf("%lld %lld\n", static_cast<long long>(range.start), static_cast<long long>(range.end));
    return 0;
}

// These objects are built during static initialisation, before main, and each one adds itself to
// the registry. The order across files is not fixed, which is why help sorts the list.
const MvxCommandRegistration encodeOpusCommand {{QStringLiteral("encode-opus"),
    QStringLiteral("IN OUT.opus [--bitrate BPS]  any audio file to Ogg Opus (16 kHz mono)"), encodeOpus}};
const MvxCommandRegistration encodeWavCommand {
    {QStringLiteral("encode-wav"), QStringLiteral("IN OUT.wav  any audio file to 16 kHz mono WAV"), encodeWav}};
const MvxCommandRegistration decodeCommand {{QStringLiteral("decode"),
    QStringLiteral("IN OUT.wav [--max-seconds S]  decode as the program does; prints duration and samples"), decode}};
const MvxCommandRegistration durationCommand {
    {QStringLiteral("duration"), QStringLiteral("IN  the file's duration in seconds"), duration}};
const MvxCommandRegistration planCommand {
    {QStringLiteral("plan"), QStringLiteral("IN [--max-samples N]  the chunk ranges for a file"), plan}};

} // namespace
