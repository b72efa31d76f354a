// On-device English: how fast PocketSphinx decodes on one core, how long its model takes to load,
// and how many words it gets wrong on speech synthesised from bench/data/english_sentences.txt.
#include "audio/CaptureRate.h"
#include "english/EnglishModelCatalog.h"
#include "english/LocalEnglishTranscriber.h"
#include "english/PocketSphinxRecognizer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>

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

bool synthesise(const QString& dir, int index, Sentence& sentence)
{
    const QString wav = QStringLiteral("%1/s%2.wav").arg(dir).arg(index);
    const QString raw = QStringLiteral("%1/s%2.f32").arg(dir).arg(index);
    auto run = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    };
    if (!run(QStringLiteral("espeak-ng"), {"-v", "en-us+f2", "-s", "140", "-w", wav, sentence.script})
        || !run(QStringLiteral("sox"),
            {wav, "-t", "raw", "-r", QString::number(captureSampleRate), "-e", "floating-point", "-b", "32", "-c", "1",
                raw}))
        return false;
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    std::vector<float> samples(static_cast<size_t>(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    sentence.pcm = LocalEnglishTranscriber::toPcm16(samples);
    return true;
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
