// Typing into the Dictate tab's editor must never hold the GUI thread for a frame (16 ms), also
// in a 5 000-word Amharic transcript: the spelling check runs on a worker, and what stays on the
// GUI thread per keystroke (the edit, the binding, scheduling the check) and per finished check
// (re-marking the flagged words) is measured here. Each benchmark reports its slowest iteration
// as `max_ms`, the figure the 16 ms budget is about.
#include "app/ui/editor/AmharicTextEditor.h"
#include "app/ui/editor/SpellingController.h"
#include "kit/text/spell/AmharicSpellChecker.h"
#include "kit/text/spell/KnownWords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int words = 5000;

// 5 000 words drawn with a fixed seed from the shipped reviewed words, every twentieth with one
// syllable changed so that the checker has words to flag, in sentences of 12 words.
QString transcript(bool linePerSentence)
{
    auto loaded = AmharicSpellChecker::load(SpellResources::directory());
    if (!loaded) {
        std::fprintf(stderr, "editor_bench: %s\n", qPrintable(loaded.error().description()));
        std::exit(1);
    }
    QStringList vocabulary = loaded.value()->resources().reviewed().keys();
    std::sort(vocabulary.begin(), vocabulary.end());
    QRandomGenerator random(17);
    QString text;
    for (int i = 0; i < words; ++i) {
        QString word = vocabulary.at(int(random.bounded(qsizetype(vocabulary.size()))));
        if (i % 20 == 7 && word.size() > 2)
            word[1] = QChar(char16_t(0x1200 + (word.at(1).unicode() - 0x1200 + 3) % 0x137));
        text += word;
        if (i % 12 == 11)
            text += linePerSentence ? QStringLiteral("።\n") : QStringLiteral("። ");
        else
            text += QStringLiteral(" ");
    }
    return text;
}

// The editor on the offscreen platform holding the transcript, reviewed once: one paragraph (as
// a dictation arrives) or one line per sentence (as after the user's edits).
AmharicTextEditor& editor(bool linePerSentence = false)
{
    static AmharicTextEditor* editors[2] = {};
    AmharicTextEditor*& built = editors[linePerSentence ? 1 : 0];
    if (built == nullptr)
        built = [linePerSentence] {
            auto* e = new AmharicTextEditor;
            e->setAttribute(Qt::WA_DontShowOnScreen);
            e->resize(700, 520);
            e->show();
            e->setText(transcript(linePerSentence));
            QElapsedTimer waited;
            waited.start();
            while (e->spelling().liveFlags().isEmpty() && waited.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (e->spelling().liveFlags().isEmpty()) {
                std::fputs("editor_bench: the first check never arrived\n", stderr);
                std::exit(1);
            }
            return e;
        }();
    return *built;
}

void report(benchmark::State& state, qint64 maxNs)
{
    state.counters["max_ms"] = double(maxNs) / 1e6;
}

// One typed syllable in the middle of the text: the key event with everything it sets off on the
// GUI thread (insertion, layout, the binding's signal, the check's rescheduling) and the paint.
void BM_KeystrokeIn5000Words(benchmark::State& state)
{
    AmharicTextEditor& e = editor(state.range(0) != 0);
    QTextCursor cursor(e.document());
    cursor.setPosition(e.document()->characterCount() / 2);
    e.setTextCursor(cursor);
    qint64 slowest = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("ሀ"));
        QCoreApplication::sendEvent(&e, &key);
        e.viewport()->repaint();
        slowest = std::max(slowest, timer.nsecsElapsed());
    }
    report(state, slowest);
}
// Argument 0: one paragraph; 1: one line per sentence.
BENCHMARK(BM_KeystrokeIn5000Words)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200);

// A check's result coming back: the GUI thread re-marks the live flags of the whole text.
void BM_ApplyCheckResult(benchmark::State& state)
{
    AmharicTextEditor& e = editor();
    const QList<SpellingController::Flag> flags = e.spelling().flags();
    qint64 slowest = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        e.spelling().applyFlags(flags);
        e.viewport()->repaint();
        slowest = std::max(slowest, timer.nsecsElapsed());
    }
    state.counters["flags"] = double(flags.size());
    report(state, slowest);
}
BENCHMARK(BM_ApplyCheckResult)->Unit(benchmark::kMillisecond)->Iterations(50);

// The part of starting a check that stays on the GUI thread: the personal words it checks against.
void BM_KnownWordsSnapshot(benchmark::State& state)
{
    qint64 slowest = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(KnownWords::read());
        slowest = std::max(slowest, timer.nsecsElapsed());
    }
    report(state, slowest);
}
BENCHMARK(BM_KnownWordsSnapshot)->Unit(benchmark::kMicrosecond)->Iterations(200);

// For scale: the check itself, which runs on a worker and never on the GUI thread.
void BM_Check5000WordsOnWorker(benchmark::State& state)
{
    const QString text = editor().text();
    auto loaded = AmharicSpellChecker::load(SpellResources::directory());
    const auto checker = loaded.value();
    const QSet<QString> known;
    for (auto _ : state)
        benchmark::DoNotOptimize(checker->check(text, known));
}
BENCHMARK(BM_Check5000WordsOnWorker)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Settings and learned words of a temporary home; drawn off screen.
    QTemporaryDir home;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        ::setenv(variable, QFile::encodeName(home.path()).constData(), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
