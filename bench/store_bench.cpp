// Settings are read on every dictation step (language, quality, quota): a read must stay cheap
// even though it checks whether another process changed the file.
#include "BenchHome.h"
#include "kit/store/QuotaSnapshot.h"
#include "kit/store/SharedStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

static void BM_ReadString(benchmark::State& state)
{
    SharedStore::store().setString(QStringLiteral("mvx_languageMode"), QStringLiteral("am"));
    for (auto _ : state)
        benchmark::DoNotOptimize(SharedStore::languageCodesForCloud());
}
BENCHMARK(BM_ReadString);

static void BM_QuotaMerge(benchmark::State& state)
{
    qint64 remaining = 900;
    for (auto _ : state)
        QuotaSnapshot::merge(QStringLiteral("free"), 900, remaining--, true, 0);
}
BENCHMARK(BM_QuotaMerge);

int main(int argc, char** argv)
{
    return runBenchmarksInTemporaryHome(argc, argv);
}
