// The History and Impact tabs with a full history (1 000 entries) must answer within one frame
// (16 ms): a keystroke in the search field refilters and redraws the list, and the Impact page
// recomputes every figure and the chart whenever the history or the period changes. Each
// benchmark reports its slowest iteration as `max_ms`, the figure the budget is about.
#include "app/history/TranscriptionEntry.h"
#include "app/history/TranscriptionHistory.h"
#include "app/platform/Clipboard.h"
#include "app/ui/history/HistoryView.h"
#include "app/ui/impact/ImpactView.h"
#include "kit/store/InterfaceLanguage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Copying is not measured: the clipboard only has to exist.
class NoClipboard : public Clipboard {
public:
    Snapshot snapshot() const override { return {}; }
    void setText(const QString&, Purpose) override { }
    void restore(const Snapshot&) override { }
    void clear() override { }
    QString text() const override { return {}; }
    bool supportsSelection() const override { return false; }
    void setSelectionText(const QString&) override { }
};

// A full history: Amharic, English and mixed dictations of about 30 words over a year, every
// tenth from a file.
QList<TranscriptionEntry> fullHistory()
{
    const QString amharic = QStringLiteral("ዛሬ ጠዋት ስብሰባው በሰዓቱ ተጀመረ እና ሁሉም ተሳታፊዎች ሃሳባቸውን አካፈሉ። ");
    const QString english
        = QStringLiteral("please send the quarterly report to the whole team before friday, thanks. ");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<TranscriptionEntry> entries;
    for (int i = 0; i < 1000; ++i) {
        const QString text = i % 3 == 0 ? amharic.repeated(4) : i % 3 == 1 ? english.repeated(3) : amharic + english;
        const auto lane = i % 3 == 1 ? TranscriptionEntry::Lane::localEnglish : TranscriptionEntry::Lane::cloud;
        const std::optional<QString> file
            = i % 10 == 0 ? std::optional<QString>(QStringLiteral("meeting-%1.m4a").arg(i)) : std::nullopt;
        entries.append(TranscriptionEntry::make(text, 8.5 + i % 20, lane, file, now.addSecs(-qint64(i) * 30000)));
    }
    return entries;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::unique_ptr<TranscriptionHistory> loadedHistory()
{
    const QString path = folder().filePath(QStringLiteral("history.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*TranscriptionEntry::encodeList(fullHistory())) < 0) {
        std::fputs("history_tab_bench: cannot write the history\n", stderr);
        std::exit(1);
    }
    file.close();
    return std::make_unique<TranscriptionHistory>(path);
}

void report(benchmark::State& state, qint64 slowestNs)
{
    state.counters["max_ms"] = double(slowestNs) / 1e6;
}

template <typename View> void show(View& view)
{
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(710, 560);
    view.show();
}

// The History tab opened for the first time: the model, every card measured once, the visible
// cards painted.
void BM_HistoryTabFirstShow(benchmark::State& state)
{
    auto history = loadedHistory();
    NoClipboard clipboard;
    qint64 slowest = 0;
    for ([[maybe_unused]] auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        HistoryView view(*history, clipboard);
        show(view);
        view.list()->viewport()->repaint();
        slowest = std::max(slowest, timer.nsecsElapsed());
    }
    report(state, slowest);
}
BENCHMARK(BM_HistoryTabFirstShow)->Unit(benchmark::kMillisecond)->Iterations(10);

// One keystroke in the search field: filter 1 000 entries, lay out what matches, paint. The user
// types "report" and deletes it again, so the list swings from all entries to a third and back.
void BM_HistorySearchKeystroke(benchmark::State& state)
{
    auto history = loadedHistory();
    NoClipboard clipboard;
    HistoryView view(*history, clipboard);
    show(view);
    view.list()->viewport()->repaint();
    const QString word = QStringLiteral("report");
    QStringList steps;
    for (qsizetype i = 1; i <= word.size(); ++i)
        steps << word.left(i);
    for (qsizetype i = word.size() - 1; i >= 0; --i)
        steps << word.left(i);
    qsizetype step = 0;
    qint64 slowest = 0;
    for ([[maybe_unused]] auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view.searchField()->setText(steps.at(step++ % steps.size()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view.list()->viewport()->repaint();
        slowest = std::max(slowest, timer.nsecsElapsed());
    }
    state.counters["entries"] = double(history->transcriptions().size());
    report(state, slowest);
}
BENCHMARK(BM_HistorySearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(240);

// A transcript arrives while the History tab is open (the oldest entry drops out at the cap).
void BM_HistoryNewTranscriptShown(benchmark::State& state)
{
    auto history = loadedHistory();
    NoClipboard clipboard;
    HistoryView view(*history, clipboard);
    show(view);
    view.list()->viewport()->repaint();
    qint64 slowest = 0;
    int n = 0;
    for ([[maybe_unused]] auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        history->record(QStringLiteral("ሰላም፣ ይህ አዲስ ጽሑፍ ነው %1").arg(++n), TranscriptionEntry::Lane::cloud, 3);
        view.list()->viewport()->repaint();
        slowest = std::max(slowest, timer.nsecsElapsed());
    }
    history->saved().waitForFinished();
    report(state, slowest);
}
BENCHMARK(BM_HistoryNewTranscriptShown)->Unit(benchmark::kMillisecond)->Iterations(100);

// The Impact page recomputing every figure, the breakdown and the chart and repainting, for a
// period (0: 7 days, 1: 30 days, 2: all time, 1 000 entries).
void BM_ImpactRecompute(benchmark::State& state)
{
    auto history = loadedHistory();
    ImpactView view(*history);
    view.setPeriod(impactPeriods[size_t(state.range(0))]);
    show(view);
    view.viewport()->repaint();
    qint64 slowest = 0;
    for ([[maybe_unused]] auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view.refresh();
        // The relabelled page's layout, then the paint: what the next frame costs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view.viewport()->repaint();
        slowest = std::max(slowest, timer.nsecsElapsed());
    }
    state.counters["entries"] = double(view.model().totals.dictations);
    report(state, slowest);
}
BENCHMARK(BM_ImpactRecompute)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char** argv)
{
    // Settings of a temporary home; drawn off screen.
    QTemporaryDir home;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        ::setenv(variable, QFile::encodeName(home.path()).constData(), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // As at launch: the language is settled before the first widget exists.
    InterfaceLanguage::instance().refresh();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
