// On-device English: how fast PocketSphinx decodes on one core, how long its model takes to load,
// how many words it gets wrong on speech synthesised from bench/data/english_sentences.txt, and
// what the English-first attempt adds to an Amharic dictation (bench/data/amharic_sentences.txt).
#include "app/core/EnglishFirst.h"
#include "app/english/EnglishModelCatalog.h"
#include "app/english/LocalEnglishTranscriber.h"
#include "app/english/PocketSphinxRecognizer.h"
#include "kit/audio/CaptureRate.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

namespace {

struct Sentence {
    QString script;
    std::vector<qint16> pcm;
};

std::vector<Sentence>& sentences()
{
    static std::vector<Sentence> list;
    return list;
}

// One minute of Amharic speech, as an "Amharic + English" dictation records it.
std::vector<float>& amharicMinute()
{
    static std::vector<float> samples;
    return samples;
}

EnglishModel usModel()
{
    return *EnglishModelCatalog().model(QStringLiteral("en-US"));
}

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// espeak-ng's voice speaking the text, as 16 kHz mono float.
std::optional<std::vector<float>> speak(
    const QString& dir, const QString& name, const QString& voice, const QString& text)
{
    const QString wav = QStringLiteral("%1/%2.wav").arg(dir, name);
    const QString raw = QStringLiteral("%1/%2.f32").arg(dir, name);
    if (!run(QStringLiteral("espeak-ng"), {"-v", voice, "-s", "140", "-w", wav, text})
        || !run(QStringLiteral("sox"),
            {wav, "-t", "raw", "-r", QString::number(captureSampleRate), "-e", "floating-point", "-b", "32", "-c", "1",
                raw}))
        return std::nullopt;
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    std::vector<float> samples(static_cast<size_t>(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

bool synthesise(const QString& dir, int index, Sentence& sentence)
{
    const auto samples = speak(dir, QStringLiteral("s%1").arg(index), QStringLiteral("en-us+f2"), sentence.script);
    if (!samples)
        return false;
    sentence.pcm = LocalEnglishTranscriber::toPcm16(*samples);
    return true;
}

// The Amharic sentences spoken one after another, with a short pause, until a minute is filled.
bool synthesiseAmharicMinute(const QString& dir, const QStringList& lines)
{
    std::vector<float>& minute = amharicMinute();
    const size_t length = size_t(60 * captureSampleRate);
    for (int round = 0; minute.size() < length && round < 10; ++round) {
        for (int i = 0; i < lines.size() && minute.size() < length; ++i) {
            const auto samples = speak(dir, QStringLiteral("am%1").arg(i), QStringLiteral("am"), lines[i]);
            if (!samples)
                return false;
            minute.insert(minute.end(), samples->begin(), samples->end());
            minute.insert(minute.end(), size_t(captureSampleRate / 4), 0.0F);
        }
    }
    minute.resize(std::min(minute.size(), length));
    return minute.size() == length;
}

// Runs the task to its end in a local event loop (a benchmark has no other).
template <typename T> T finish(QCoro::Task<T> task)
{
    std::optional<T> out;
    QCoro::waitFor([](QCoro::Task<T> inner, std::optional<T>& into) -> QCoro::Task<> {
        into.emplace(co_await std::move(inner));
    }(std::move(task), out));
    return std::move(*out);
}

double processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

QStringList words(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[^a-z']+"));
    return text.toLower().split(separators, Qt::SkipEmptyParts);
}

qsizetype editDistance(const QStringList& a, const QStringList& b)
{
    std::vector<qsizetype> row(static_cast<size_t>(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = static_cast<qsizetype>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype above = row[static_cast<size_t>(j)];
            row[static_cast<size_t>(j)]
                = std::min({above + 1, row[static_cast<size_t>(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

void BM_ModelStartup(benchmark::State& state)
{
    const EnglishModel model = usModel();
    PocketSphinxRecognizer::modelLoadsSafely(model); // the one-off check, measured below
    for (auto _ : state) {
        PocketSphinxRecognizer recognizer;
        if (!recognizer.load(model).ok())
            state.SkipWithError("model does not load");
    }
}
BENCHMARK(BM_ModelStartup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The one-off check in a child process that guards the first load of a model in a process.
void BM_ModelSafetyCheck(benchmark::State& state)
{
    const EnglishModel model = usModel();
    for (auto _ : state) {
        // A fresh copy of the dictionary gives the check a model it has not seen.
        state.PauseTiming();
        QTemporaryDir dir;
        EnglishModel copy = model;
        copy.dictionary = dir.filePath(QStringLiteral("copy.dict"));
        QFile::copy(model.dictionary, copy.dictionary);
        state.ResumeTiming();
        benchmark::DoNotOptimize(PocketSphinxRecognizer::modelLoadsSafely(copy));
    }
}
BENCHMARK(BM_ModelSafetyCheck)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Real-time factor = decoding CPU time of this thread ÷ audio duration; word error rate over all
// sentences.
void BM_DecodeSentences(benchmark::State& state)
{
    PocketSphinxRecognizer recognizer;
    const EnglishModel model = usModel();
    if (!recognizer.load(model).ok()) {
        state.SkipWithError("model does not load");
        return;
    }
    double cpu = 0, audio = 0;
    qsizetype errors = 0, reference = 0;
    for (auto _ : state) {
        for (const Sentence& s : sentences()) {
            const double before = threadCpuSeconds();
            const auto segments = recognizer.recognize(model, s.pcm);
            cpu += threadCpuSeconds() - before;
            audio += static_cast<double>(s.pcm.size()) / captureSampleRate;
            if (!segments.ok()) {
                state.SkipWithError("decoding failed");
                return;
            }
            const QStringList said = words(s.script);
            errors += editDistance(said, words(Attempt::fromWords(segments.value()).text));
            reference += said.size();
        }
    }
    state.counters["rtf"] = audio > 0 ? cpu / audio : 0;
    state.counters["wer"] = reference > 0 ? static_cast<double>(errors) / static_cast<double>(reference) : 0;
    state.counters["audio_s"] = audio / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DecodeSentences)->Unit(benchmark::kMillisecond)->Iterations(2);

// What the English-first attempt adds before an Amharic dictation of a minute reaches the cloud,
// with the engine loaded (as after a first dictation). Target: added_s ≤ 1 s. The "whole" run is
// the attempt decoding the entire recording, for comparison. cpu_s counts every thread of the
// process, so a busy machine does not inflate it the way it inflates wall time.
void BM_EnglishFirstOnAmharic(benchmark::State& state)
{
    const bool whole = state.range(0) != 0;
    LocalEnglishTranscriber transcriber(std::make_unique<PocketSphinxRecognizer>());
    if (!finish(transcriber.probeTranscribes(std::chrono::seconds(120)))) {
        state.SkipWithError("model does not load");
        return;
    }
    const std::vector<float>& minute = amharicMinute();
    double cpu = 0, wall = 0;
    bool kept = false;
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        const auto started = std::chrono::steady_clock::now();
        if (whole) {
            const auto attempt = finish(transcriber.transcribe(minute));
            kept = attempt && EnglishFirst::isConfident(*attempt);
        } else {
            const auto attempt = finish(EnglishFirst::attempt(transcriber, minute));
            kept = attempt && attempt->has_value();
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        cpu += processCpuSeconds() - cpuBefore;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["added_s"] = wall / n;
    state.counters["cpu_s"] = cpu / n;
    // An Amharic minute kept as English would skip the cloud: it must go there.
    state.counters["kept_as_english"] = kept ? 1 : 0;
}
BENCHMARK(BM_EnglishFirstOnAmharic)
    ->ArgName("whole")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString data
        = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/data/english_sentences.txt");
    QFile file(data);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "english_bench: cannot read %s\n", qPrintable(data));
        return 1;
    }
    QTemporaryDir work;
    int index = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        Sentence s {QString::fromUtf8(line).trimmed(), {}};
        if (s.script.isEmpty())
            continue;
        if (!synthesise(work.path(), index++, s)) {
            std::fprintf(stderr, "english_bench: espeak-ng or sox failed\n");
            return 1;
        }
        sentences().push_back(std::move(s));
    }
    QFile amharic(QFileInfo(data).absolutePath() + QStringLiteral("/amharic_sentences.txt"));
    if (!amharic.open(QIODevice::ReadOnly | QIODevice::Text)
        || !synthesiseAmharicMinute(
            work.path(), QString::fromUtf8(amharic.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))) {
        std::fprintf(stderr, "english_bench: cannot make the Amharic minute (espeak-ng, sox)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
