// Learned corrections run on every transcript before it is shown: applying a full model to a
// dictation-sized text must stay far below what a user could notice (target: under 1 ms).
#include "BenchHome.h"
#include "kit/text/CorrectionPolicy.h"
#include "kit/text/LearnedCorrections.h"
#include "kit/text/LearnedModelFile.h"
#include "kit/text/WordAlignment.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A deterministic Ethiopic word of three or four syllables.
QString word(int n)
{
    QString w;
    const int syllables = 3 + n % 2;
    unsigned state = unsigned(n) * 2654435761u + 12345u;
    for (int s = 0; s < syllables; ++s) {
        state = state * 1103515245u + 12345u;
        const int row = int((state >> 8) % 32); // rows U+1200…U+12F8
        const int order = int((state >> 20) % 7); // the seven vowel orders
        w.append(QChar(char16_t(0x1200 + row * 8 + order)));
    }
    return w;
}

// 500 pairs with five contexts each, a spread of counts and rival pairs for some words.
void writeModel(int minutes = 0)
{
    LearnedCorrections::Model model;
    const QDateTime base(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (int i = 0; i < CorrectionPolicy::maxPairs; ++i) {
        LearnedCorrections::Pair pair;
        pair.wrong = word(i % 400);
        pair.right = word(10'000 + i);
        pair.count = 1 + i % 12;
        pair.lastSeen = base.addSecs(i * 3600 + minutes * 60);
        for (int c = 0; c < CorrectionPolicy::maxContexts; ++c)
            pair.contexts.append({word(20'000 + i * 7 + c), word(30'000 + i * 7 + c)});
        model.pairs.append(pair);
    }
    QFile file(LearnedCorrections::modelPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(LearnedModelFile::encode(model)) < 0)
        std::abort();
}

// 200 words, one in five a learned wrong word, with Ethiopic punctuation every twelve words.
QString transcript()
{
    QString text;
    for (int i = 0; i < 200; ++i) {
        if (i > 0)
            text.append(i % 12 == 0 ? QStringLiteral("። ") : (i % 7 == 0 ? QStringLiteral("፣ ") : QStringLiteral(" ")));
        text.append(i % 5 == 0 ? word((i * 37) % 400) : word(50'000 + i));
    }
    return text + QStringLiteral("።");
}

void BM_Apply200WordsWith500Pairs(benchmark::State& state)
{
    writeModel();
    const QString text = transcript();
    if (LearnedCorrections::apply(text) == text)
        state.SkipWithError("the model changed nothing: the benchmark would not measure replacements");
    for (auto _ : state)
        benchmark::DoNotOptimize(LearnedCorrections::apply(text));
}
BENCHMARK(BM_Apply200WordsWith500Pairs)->Unit(benchmark::kMicrosecond);

// The first apply after a learning run changed the file decodes it in full.
void BM_ApplyAfterModelChange(benchmark::State& state)
{
    const QString text = transcript();
    int minutes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writeModel(++minutes);
        state.ResumeTiming();
        benchmark::DoNotOptimize(LearnedCorrections::apply(text));
    }
}
BENCHMARK(BM_ApplyAfterModelChange)->Unit(benchmark::kMicrosecond);

void BM_Tokenize200Words(benchmark::State& state)
{
    const QString text = transcript();
    for (auto _ : state)
        benchmark::DoNotOptimize(WordAlignment::tokenize(text));
}
BENCHMARK(BM_Tokenize200Words)->Unit(benchmark::kMicrosecond);

void BM_Load500Pairs(benchmark::State& state)
{
    writeModel();
    for (auto _ : state)
        benchmark::DoNotOptimize(LearnedCorrections::load());
}
BENCHMARK(BM_Load500Pairs)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksInTemporaryHome(argc, argv);
}
