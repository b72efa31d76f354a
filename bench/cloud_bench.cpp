// Three minutes of speech through the cloud client against the standalone fake backend
// with every reply held one second. The backend runs as its own process, so the CPU time measured
// here is the client's alone (planning, Opus encoding, base64, JSON, HTTP).
#include "cloud/ProxyOptions.h"
#include "cloud/ProxyService.h"

#include "kit/audio/AudioChunkPlanner.h"
#include "kit/audio/CaptureRate.h"
#include "kit/store/SharedStore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr double replySeconds = 1.0;
constexpr double audioSeconds = 180.0;

// Spoken English from espeak-ng, repeated to three minutes: the encoder works much harder on speech
// than on a tone. Empty when espeak-ng or sox is missing.
std::vector<float> recording()
{
    QTemporaryDir dir;
    const QString spoken = dir.filePath(QStringLiteral("spoken.wav"));
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"),
        {QStringLiteral("-s"), QStringLiteral("165"), QStringLiteral("-w"), spoken,
            QStringLiteral("Please send the quarterly report to the finance team before Friday, and ask them whether "
                           "the budget for the new project can wait until the design group has met next week.")});
    if (!espeak.waitForFinished(60'000) || espeak.exitCode() != 0)
        return {};
    QProcess sox;
    sox.start(QStringLiteral("sox"),
        {spoken, QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-e"), QStringLiteral("float"),
            QStringLiteral("-b"), QStringLiteral("32"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-r"),
            QString::number(captureSampleRate), QStringLiteral("-")});
    if (!sox.waitForFinished(60'000) || sox.exitCode() != 0)
        return {};
    const QByteArray raw = sox.readAllStandardOutput();
    std::vector<float> sentence(size_t(raw.size()) / sizeof(float));
    if (sentence.empty())
        return {};
    std::memcpy(sentence.data(), raw.constData(), sentence.size() * sizeof(float));
    std::vector<float> samples(size_t(audioSeconds * captureSampleRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = sentence[i % sentence.size()];
    return samples;
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QCoro::Task<bool> transcribed(std::shared_ptr<ProxyService> proxy, const std::vector<float>& samples)
{
    const Result<QString, CloudError> result = co_await proxy->transcribe(samples);
    if (!result.ok())
        std::fprintf(stderr, "transcription failed: %s\n", qPrintable(result.error().description()));
    co_return result.ok();
}

void BM_ThreeMinutesAgainstOneSecondReplies(benchmark::State& state)
{
    const bool fast = state.range(0) == 1;
    SharedStore::store().setString(
        SharedStore::Key::transcriptionQuality.key(), fast ? QStringLiteral("fast") : QStringLiteral("best"));
    const std::vector<float> samples = recording();
    if (samples.empty()) {
        state.SkipWithError("espeak-ng and sox are needed for the spoken recording");
        return;
    }
    const size_t chunks = AudioChunkPlanner::plan(samples, ProxyService::plannedChunkSamples).size();
    const size_t lanes = fast ? 3 : 2;
    const size_t rounds = (chunks + lanes - 1) / lanes;
    const double ideal = double(rounds) * replySeconds;

    double wall = 0;
    double cpu = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): Google Benchmark's loop
        // A new client each time: no cache hits between iterations.
        const std::shared_ptr<ProxyService> proxy = ProxyService::create(&ProxyOptions::fromStore);
        const double cpuBefore = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        if (!QCoro::waitFor(transcribed(proxy, samples))) {
            state.SkipWithError("transcription failed");
            return;
        }
        wall += double(timer.nsecsElapsed()) / 1e9;
        cpu += cpuSeconds() - cpuBefore;
    }
    const double n = double(state.iterations());
    state.counters["chunks"] = double(chunks);
    state.counters["ideal_s"] = ideal;
    state.counters["wall_vs_ideal"] = wall / n / ideal;
    state.counters["client_cpu_s_per_audio_min"] = cpu / n / (audioSeconds / 60);
}
BENCHMARK(BM_ThreeMinutesAgainstOneSecondReplies)
    ->ArgName("fast")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Starts the fake backend on a port it picks itself and returns the address it prints; empty
// when it did not start.
QString startBackend(QProcess& backend)
{
    backend.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/fake-backend"),
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--delay-ms"),
            QString::number(int(replySeconds * 1000))});
    static const QRegularExpression listening(QStringLiteral("listening on (\\S+)\\n"));
    QString printed;
    while (backend.waitForReadyRead(10'000)) {
        printed += QString::fromUtf8(backend.readAllStandardOutput());
        if (const auto match = listening.match(printed); match.hasMatch()) {
            // The request lines that follow are not needed; reading them keeps the pipe from filling.
            QObject::connect(&backend, &QProcess::readyReadStandardOutput, &backend,
                [&backend] { backend.readAllStandardOutput(); });
            return match.captured(1);
        }
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        ::setenv(variable, QFile::encodeName(home.path()).constData(), 1);
    QCoreApplication app(argc, argv);

    QProcess backend;
    const QString url = startBackend(backend);
    if (url.isEmpty()) {
        std::fprintf(stderr, "cloud_bench: build the fake-backend target first (bin/fake-backend)\n");
        return 1;
    }
    SharedStore::store().setString(SharedStore::Key::backendURL.key(), url);
    SharedStore::store().setString(SharedStore::Key::backendAnonKey.key(), QStringLiteral("bench"));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    backend.terminate();
    backend.waitForFinished();
    return 0;
}
