// What a paste costs beyond its deliberate 300 ms wait when another program has a 10 MB image on
// the clipboard, under a private Xvfb: the snapshot of the user's clipboard, putting the
// transcript there, the keystroke and the restore. `gui_stall_ms` is the longest time the GUI
// thread went without running a timer during the paste; the same snapshot copied through Qt on
// the GUI thread (how it was done before) is measured beside it.
#include "app/core/TranscriptDelivery.h"
#include "app/shell/PlatformLoader.h"
#include "platform/X11TestDisplay.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<Platform> platform;

QByteArray image()
{
    QByteArray bytes(10 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 2654435761u) >> 13);
    return bytes;
}

// xclip keeps serving the image from the background.
void offerImage()
{
    static const QByteArray bytes = image();
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("image/png"),
            QStringLiteral("-i")});
    xclip.waitForStarted();
    xclip.write(bytes);
    xclip.closeWriteChannel();
    xclip.waitForFinished(30000);
}

// Runs `work` with a 1 ms timer beside it; the longest gap between its ticks, in ms.
template <typename Work> double longestStall(Work work)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    ticker.start(1);
    work();
    longest = std::max(longest, clock.elapsed() - last);
    return double(longest);
}

void BM_PasteOverheadWith10MBImage(benchmark::State& state)
{
    double stall = 0;
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the benchmark loop's variable is never read
    for (auto _ : state) {
        state.PauseTiming();
        offerImage();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        stall = std::max(stall, longestStall([] {
            QCoro::waitFor(TranscriptDelivery::paste(*platform, QStringLiteral("ሰላም"), std::nullopt));
        }));
        // The wait for the target to read the clipboard is the paste's design, not its overhead.
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9
            - std::chrono::duration<double>(TranscriptDelivery::restoreDelay).count());
    }
    state.counters["gui_stall_ms"] = stall;
}
BENCHMARK(BM_PasteOverheadWith10MBImage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SnapshotOffTheGuiThread(benchmark::State& state)
{
    double stall = 0;
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the benchmark loop's variable is never read
    for (auto _ : state) {
        state.PauseTiming();
        offerImage();
        state.ResumeTiming();
        stall = std::max(stall, longestStall([] { QCoro::waitFor(platform->clipboard->takeSnapshot()); }));
    }
    state.counters["gui_stall_ms"] = stall;
}
BENCHMARK(BM_SnapshotOffTheGuiThread)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SnapshotThroughQtOnTheGuiThread(benchmark::State& state)
{
    double stall = 0;
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the benchmark loop's variable is never read
    for (auto _ : state) {
        state.PauseTiming();
        offerImage();
        state.ResumeTiming();
        stall = std::max(stall, longestStall([] { benchmark::DoNotOptimize(platform->clipboard->snapshot()); }));
    }
    state.counters["gui_stall_ms"] = stall;
}
BENCHMARK(BM_SnapshotThroughQtOnTheGuiThread)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (!X11TestDisplay::start()) {
        std::fprintf(stderr, "clipboard_bench: %s\n", qPrintable(X11TestDisplay::unavailableReason()));
        return 1;
    }
    QApplication app(argc, argv);
    platform = PlatformLoader::load();
    if (!platform || platform->name != QLatin1String("x11")) {
        std::fprintf(stderr, "clipboard_bench: no X11 platform\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform.reset();
    return 0;
}
