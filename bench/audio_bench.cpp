// Audio formats against the standard tools on the same input, side by side in one run:
// encoding 60 s of speech to Ogg Opus, decoding an hour of Ogg Opus and an hour of MP3 to
// 16 kHz mono, and planning the chunks of an hour.
#include "app/audio/AudioFileDecoder.h"
#include "kit/audio/AudioChunkPlanner.h"
#include "kit/audio/CaptureRate.h"
#include "kit/audio/OggOpusReader.h"
#include "kit/audio/OggOpusWriter.h"
#include "kit/audio/OpusEncoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Set in `main` to a folder beside the binary, so fixtures persist between runs.
QString fixtureDir;
// Points at `main`'s temporary directory. It is valid during the whole run, and its files vanish
// when `main` returns.
QTemporaryDir* scratch = nullptr;

// Stdout is kept unless `quietOutput` is set, and stderr is always discarded. Waits up to 10 s for
// the start and without limit for the end. Returns true only for a normal exit with code 0, so a
// crash or nonzero status is a failure.
bool run(const QString& program, const QStringList& arguments, bool quietOutput = false)
{
    QProcess process;
    if (quietOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(-1))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A failure ends the process with status 1 before any benchmark runs, since later fixtures and
// benchmarks need this tool's output.
void mustRun(const QString& program, const QStringList& arguments)
{
    if (!run(program, arguments)) {
        std::fprintf(stderr, "audio_bench: %s failed\n", qPrintable(program));
        std::exit(1);
    }
}

// Joins the fixture folder and a file name with '/'.
QString fixture(const char* name)
{
    return fixtureDir + u'/' + QString::fromLatin1(name);
}

// Made once and kept in the build tree: a minute of espeak-ng speech at 16 kHz, an hour of it as
// 64 kbit/s MP3 (44.1 kHz, as spoken-word files usually are), and an hour as Ogg Opus.
void makeFixtures()
{
    // `mkpath` creates missing parents and also succeeds when the folder exists.
    QDir().mkpath(fixtureDir);
    const auto q = [](const char* s) { return QString::fromLatin1(s); };
    // Each fixture is made only when missing, so later runs reuse it. speech60.wav comes first
    // because the other two are made from it.
    if (!QFileInfo::exists(fixture("speech60.wav"))) {
        const QString voice = scratch->filePath(q("voice.wav"));
        // The spoken sentence lasts only seconds. ffmpeg loops it without end (-stream_loop -1)
        // and cuts at 60 s, as mono 16-bit PCM at the capture rate.
        mustRun(q("espeak-ng"),
            {q("-w"), voice,
                q("Every cloud transcription is cut into chunks and sent as Ogg Opus. Dropped files are decoded to "
                  "sixteen kilohertz mono. The formats must interoperate with the standard tools and be fast.")});
        mustRun(q("ffmpeg"),
            {q("-loglevel"), q("error"), q("-y"), q("-stream_loop"), q("-1"), q("-i"), voice, q("-t"), q("60"),
                q("-ar"), QString::number(captureSampleRate), q("-ac"), q("1"), q("-c:a"), q("pcm_s16le"),
                fixture("speech60.wav")});
    }
    if (!QFileInfo::exists(fixture("speech3600.mp3"))) {
        // Encoded into scratch and copied afterwards, so the fixture path only ever gets a
        // finished file. A half-written file there would pass the exists check on the next run.
        const QString temporary = scratch->filePath(q("speech3600.mp3"));
        mustRun(q("ffmpeg"),
            {q("-loglevel"), q("error"), q("-y"), q("-stream_loop"), q("-1"), q("-i"), fixture("speech60.wav"), q("-t"),
                q("3600"), q("-ar"), q("44100"), q("-ac"), q("1"), q("-c:a"), q("libmp3lame"), q("-b:a"), q("64k"),
                temporary});
        QFile::copy(temporary, fixture("speech3600.mp3"));
    }
    if (!QFileInfo::exists(fixture("speech3600.opus"))) {
        // Our own encoder's packets for the minute, repeated for the hour.
        const auto minute = AudioFileDecoder::decodeFile(fixture("speech60.wav"), 60);
        const auto stream = OggOpusReader::parse(*OpusEncoder::encode(*minute, 24000));
        std::vector<QByteArray> packets;
        for (int repeat = 0; repeat < 60; ++repeat)
            packets.insert(packets.end(), stream->packets.begin(), stream->packets.begin() + 3000);
        OggOpusWriter::StreamParameters parameters;
        parameters.preSkip = 312;
        // 3600 s × 48000 samples/s, the Ogg Opus granule rate, gives 172,800,000 samples.
        parameters.inputLength = qint64(3600) * 48000;
        parameters.serial = 1;
        QFile out(fixture("speech3600.opus"));
        // A failed open or a failed write exits with status 1.
        if (!out.open(QIODevice::WriteOnly) || !out.write(OggOpusWriter::assemble(packets, parameters)))
            std::exit(1);
    }
}

void BM_EncodeOpus60s_Meravox(benchmark::State& state)
{
    // Decoded once, outside the loop, so only encoding is timed.
    const auto samples = AudioFileDecoder::decodeFile(fixture("speech60.wav"), 60);
    for (auto _ : state)
        benchmark::DoNotOptimize(OpusEncoder::encode(*samples, 24000));
}
// MinTime(2.0) keeps iterating for at least 2 s. Real time is measured so the result compares with
// the external encoder's.
BENCHMARK(BM_EncodeOpus60s_Meravox)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_EncodeOpus60s_opusenc(benchmark::State& state)
{
    const QString out = scratch->filePath(QStringLiteral("opusenc.opus"));
    // Each iteration starts a process and overwrites the same output file, so start-up and file
    // writing are part of the time.
    for (auto _ : state)
        run(QStringLiteral("opusenc"),
            {QStringLiteral("--quiet"), QStringLiteral("--bitrate"), QStringLiteral("24"), fixture("speech60.wav"),
                out});
}
// Wall time is required here: the child process's work does not count in this process's CPU time.
BENCHMARK(BM_EncodeOpus60s_opusenc)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_DecodeOpus1h_Meravox(benchmark::State& state)
{
    for (auto _ : state) {
        const auto samples = AudioFileDecoder::decodeFile(fixture("speech3600.opus"), 3600);
        // Accepts at least 3599 s of samples at the capture rate, one second short of the hour.
        if (!samples || samples->size() < 3599u * unsigned(captureSampleRate))
            state.SkipWithError("decode failed");
    }
}
// Three fixed iterations, since each one decodes a full hour.
BENCHMARK(BM_DecodeOpus1h_Meravox)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DecodeOpus1h_opusdec(benchmark::State& state)
{
    const QString out = scratch->filePath(QStringLiteral("opusdec.wav"));
    for (auto _ : state)
        run(QStringLiteral("opusdec"),
            {QStringLiteral("--quiet"), QStringLiteral("--rate"), QString::number(captureSampleRate),
                fixture("speech3600.opus"), out});
}
// Wall time again, because the decoding happens in a child process.
BENCHMARK(BM_DecodeOpus1h_opusdec)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DecodeMp3_1h_Meravox(benchmark::State& state)
{
    for (auto _ : state) {
        const auto samples = AudioFileDecoder::decodeFile(fixture("speech3600.mp3"), 3600);
        if (!samples || samples->size() < 3599u * unsigned(captureSampleRate))
            state.SkipWithError("decode failed");
    }
}
BENCHMARK(BM_DecodeMp3_1h_Meravox)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DecodeMp3_1h_ffmpeg(benchmark::State& state)
{
    // Raw 32-bit float, mono, at the capture rate: the same form as the in-process decoder's float
    // samples.
    const QString out = scratch->filePath(QStringLiteral("ffmpeg.f32"));
    for (auto _ : state)
        run(QStringLiteral("ffmpeg"),
            {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                fixture("speech3600.mp3"), QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
                QString::number(captureSampleRate), QStringLiteral("-f"), QStringLiteral("f32le"), out});
}
// Three fixed iterations of the external decoder, measured in wall time.
BENCHMARK(BM_DecodeMp3_1h_ffmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The first minute of the hour: reading stops at the limit, so this costs about 1/60 of the whole.
void BM_DecodeMp3_first60sOf1h_Meravox(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(AudioFileDecoder::decodeFile(fixture("speech3600.mp3"), 60));
}
// No fixed iteration count: decoding a minute is cheap enough for the library to choose.
BENCHMARK(BM_DecodeMp3_first60sOf1h_Meravox)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeOpus_first60sOf1h_Meravox(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(AudioFileDecoder::decodeFile(fixture("speech3600.opus"), 60));
}
BENCHMARK(BM_DecodeOpus_first60sOf1h_Meravox)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlanOneHour(benchmark::State& state)
{
    // The minute is decoded once, outside the timing.
    const auto minute = AudioFileDecoder::decodeFile(fixture("speech60.wav"), 60);
    std::vector<float> hour;
    // Reserved as 3600 × capture rate samples, so the 60 appends never reallocate.
    hour.reserve(size_t(3600) * captureSampleRate);
    for (int i = 0; i < 60; ++i)
        hour.insert(hour.end(), minute->begin(), minute->end());
    for (auto _ : state)
        benchmark::DoNotOptimize(AudioChunkPlanner::plan(hour, 928000));
}
// No real-time flag: planning runs entirely in this process, so CPU time measures it.
BENCHMARK(BM_PlanOneHour)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The application object must exist before `applicationDirPath` and QProcess are used.
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    // `scratch` is valid only while `main` runs, which covers every benchmark.
    scratch = &temporary;
    fixtureDir = QCoreApplication::applicationDirPath() + QStringLiteral("/fixtures/audio");
    // Fixtures are made before the benchmark library starts, so their cost never enters a
    // measurement.
    makeFixtures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The temporary directory and its scratch files are deleted as `main` returns.
    return 0;
}
