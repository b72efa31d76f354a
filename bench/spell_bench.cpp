// The editor checks a whole transcript after every pause in typing, so a 1 000-word text must be
// checked well within a frame budget, and one unknown word's suggestions in a couple of ms.
// Compared with aspell's pipe mode on the same text.
#include "BenchHome.h"
#include "kit/text/spell/AmharicSpellChecker.h"
#include "kit/text/spell/Ethiopic.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <malloc.h>

namespace {

std::shared_ptr<const AmharicSpellChecker> checker()
{
    static const auto loaded = [] {
        auto result = AmharicSpellChecker::load(SpellResources::directory());
        if (!result) {
            std::fprintf(stderr, "spell_bench: %s\n", qPrintable(result.error().description()));
            std::exit(1);
        }
        return result.value();
    }();
    return loaded;
}

// One syllable moved to another vowel order of its row, as a typing slip would.
QString slip(const QString& word, QRandomGenerator& random)
{
    std::u32string s = Ethiopic::scalars(word);
    const size_t at = random.bounded(int(s.size()));
    const char32_t base = Ethiopic::rowBase(s[at]);
    for (int tries = 0; tries < 8; ++tries) {
        const char32_t v = base + char32_t(random.bounded(7));
        if (v != s[at] && Ethiopic::isAssignedSyllable(v) && Ethiopic::fold(v) != Ethiopic::fold(s[at])) {
            s[at] = v;
            break;
        }
    }
    return Ethiopic::fromScalars(s);
}

struct BenchText {
    QString text;
    int slips = 0;
    int slipsFlagged = 0;
};

// 1 000 words drawn from the reviewed list: 70 % bare, 25 % with a prefix or suffix, 5 % with a
// vowel slip, separated by spaces and an occasional ። or ፣.
const BenchText& benchText()
{
    static const BenchText built = [] {
        BenchText result;
        QStringList words = checker()->resources().reviewed().keys();
        words.erase(
            std::remove_if(words.begin(), words.end(), [](const QString& w) { return w.size() < 3; }), words.end());
        std::sort(words.begin(), words.end());
        QRandomGenerator random(2026);
        const QStringList prefixes {"የ", "በ", "ለ", "ከ"};
        const QStringList suffixes {"ን", "ም", "ና"};
        for (int i = 0; i < 1000; ++i) {
            QString w = words[random.bounded(int(words.size()))];
            const int roll = random.bounded(100);
            if (roll < 5) {
                w = slip(w, random);
                ++result.slips;
                result.slipsFlagged += checker()->suggestions(w, {}) ? 1 : 0;
            } else if (roll < 18)
                w = prefixes[random.bounded(int(prefixes.size()))] + w;
            else if (roll < 30)
                w += suffixes[random.bounded(int(suffixes.size()))];
            result.text += w;
            result.text += (i % 12 == 11) ? QStringLiteral("። ")
                : (i % 7 == 6)            ? QStringLiteral("፣ ")
                                          : QStringLiteral(" ");
        }
        return result;
    }();
    return built;
}

const QString& text()
{
    return benchText().text;
}

// Heap bytes in use, in MB (glibc); resident-set figures are blurred by freed pages kept.
double heapInUseMB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0); // small blocks and mapped ones
}

void BM_Load(benchmark::State& state)
{
    const QString dir = SpellResources::directory();
    // What one loaded checker keeps resident, measured before anything else is loaded.
    const double before = heapInUseMB();
    const auto kept = AmharicSpellChecker::load(dir);
    state.counters["heapMB"] = heapInUseMB() - before;
    for (auto _ : state)
        benchmark::DoNotOptimize(AmharicSpellChecker::load(dir));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_Check1000Words(benchmark::State& state)
{
    const auto c = checker();
    const QSet<QString> known;
    qsizetype flags = 0;
    for (auto _ : state)
        flags = c->check(text(), known).size();
    state.counters["flags"] = double(flags);
    state.counters["slips"] = benchText().slips;
    state.counters["slipsFlagged"] = benchText().slipsFlagged;
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Check1000Words)->Unit(benchmark::kMillisecond);

void BM_SuggestUnknownSixSyllableWord(benchmark::State& state)
{
    const auto c = checker();
    // ኢትዮጵያዊ is reviewed; a vowel slip in its fourth syllable makes a six-syllable word that no
    // list holds (ኢትዮፕያዊ, used before, is itself attested on the web).
    const QString word = "ኢትዮጳያዊ";
    const auto proposals = c->suggestions(word, {});
    state.SetLabel(proposals ? proposals->join(' ').toStdString() : "not flagged");
    for (auto _ : state)
        benchmark::DoNotOptimize(c->suggestions(word, {}));
}
BENCHMARK(BM_SuggestUnknownSixSyllableWord)->Unit(benchmark::kMicrosecond);

// aspell -a over the same text: one process per iteration, start-up included.
void BM_AspellPipe1000Words(benchmark::State& state)
{
    const QByteArray input = "!\n^" + text().toUtf8() + "\n";
    qsizetype misses = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess aspell;
        aspell.start("aspell", {"-l", "am", "-a"});
        aspell.write(input);
        aspell.closeWriteChannel();
        if (!aspell.waitForFinished(30000)) {
            state.SkipWithError("aspell did not finish");
            break;
        }
        const QByteArray out = aspell.readAllStandardOutput();
        misses = out.count("\n&") + out.count("\n#") + (out.startsWith('&') || out.startsWith('#') ? 1 : 0);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["flags"] = double(misses);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AspellPipe1000Words)->UseManualTime()->Unit(benchmark::kMillisecond);

// aspell's start-up alone, to separate it from checking.
void BM_AspellPipeEmpty(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess aspell;
        aspell.start("aspell", {"-l", "am", "-a"});
        aspell.closeWriteChannel();
        aspell.waitForFinished(30000);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_AspellPipeEmpty)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksInTemporaryHome(argc, argv);
}
