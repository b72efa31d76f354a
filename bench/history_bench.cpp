// The history is rewritten whole after every change and the impact page recomputes its figures
// on every redraw; both must stay cheap at the 1000-entry cap.
// Targets: encoding and writing 1000 entries under 20 ms; totals over 1000 entries under 2 ms.
#include "BenchHome.h"
#include "app/history/HistorySearch.h"
#include "app/history/HistoryStore.h"
#include "app/history/ImpactModel.h"
#include "app/history/ImpactTotals.h"
#include "app/history/SerialFileWriter.h"
#include "app/history/TranscriptionEntry.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A full history of dictations: Amharic, English and mixed, about 30 words each, over a year.
QList<TranscriptionEntry> fullHistory()
{
    const QString amharic = QStringLiteral("ዛሬ ጠዋት ስብሰባው በሰዓቱ ተጀመረ እና ሁሉም ተሳታፊዎች ሃሳባቸውን አካፈሉ። ");
    const QString english
        = QStringLiteral("please send the quarterly report to the whole team before friday, thanks. ");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<TranscriptionEntry> entries;
    // i % 3 picks the mix: 0 is the Amharic sentence four times, 1 the English one three times on
    // the localEnglish lane, 2 one of each; every tenth entry (0, 10, 20 …) also names a file.
    for (int i = 0; i < 1000; ++i) {
        const QString text = i % 3 == 0 ? amharic.repeated(4) : i % 3 == 1 ? english.repeated(3) : amharic + english;
        const auto lane = i % 3 == 1 ? TranscriptionEntry::Lane::localEnglish : TranscriptionEntry::Lane::cloud;
        const std::optional<QString> file
            = i % 10 == 0 ? std::optional<QString>(QStringLiteral("meeting-%1.m4a").arg(i)) : std::nullopt;
        // The second argument runs from 8.5 to 27.5 as i % 20 cycles, and each entry is 30000 s
        // older than the one before, so entry 999 lies 29 970 000 s (about 347 days) before now.
        entries.append(TranscriptionEntry::make(text, 8.5 + i % 20, lane, file, now.addSecs(-i * 30000)));
    }
    return entries;
}

} // namespace

static void BM_EncodeAndWrite1000(benchmark::State& state)
{
    QTemporaryDir folder;
    SerialFileWriter writer(folder.filePath(QStringLiteral("history.json")));
    const QList<TranscriptionEntry> entries = fullHistory();
    for (auto _ : state) {
        // The closure holds its own copy of the list, so it does not depend on entries staying
        // unchanged while the writer runs it.
        writer.write([snapshot = entries] { return HistoryStore::encode(snapshot); });
        // Waiting on flushed() before the next iteration makes each timed span cover the whole
        // encode and write, not just handing the job over.
        writer.flushed().waitForFinished();
    }
}
// Wall time, since the benchmark thread mostly waits here while the write completes.
BENCHMARK(BM_EncodeAndWrite1000)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Encode1000(benchmark::State& state)
{
    const QList<TranscriptionEntry> entries = fullHistory();
    for (auto _ : state)
        benchmark::DoNotOptimize(HistoryStore::encode(entries));
}
BENCHMARK(BM_Encode1000)->Unit(benchmark::kMillisecond);

static void BM_Decode1000(benchmark::State& state)
{
    // Encoded once before the loop, so only decodeList is timed.
    const QByteArray json = *HistoryStore::encode(fullHistory());
    for (auto _ : state)
        benchmark::DoNotOptimize(TranscriptionEntry::decodeList(json));
}
BENCHMARK(BM_Decode1000)->Unit(benchmark::kMillisecond);

static void BM_Totals1000(benchmark::State& state)
{
    const QList<TranscriptionEntry> entries = fullHistory();
    // One fixed instant, so every iteration computes the same totals.
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImpactTotals::of(entries, now));
}
BENCHMARK(BM_Totals1000)->Unit(benchmark::kMillisecond);

static void BM_ImpactPage1000(benchmark::State& state)
{
    const QList<TranscriptionEntry> entries = fullHistory();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImpactModel::make(entries, ImpactPeriod::all, false));
}
BENCHMARK(BM_ImpactPage1000)->Unit(benchmark::kMillisecond);

static void BM_Search1000(benchmark::State& state)
{
    const QList<TranscriptionEntry> entries = fullHistory();
    // The English text holds "report" only in lower case, so any match depends on how filter
    // compares letter case.
    for (auto _ : state)
        benchmark::DoNotOptimize(HistorySearch::filter(entries, QStringLiteral("Report")));
}
BENCHMARK(BM_Search1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runBenchmarksInTemporaryHome(argc, argv);
}
