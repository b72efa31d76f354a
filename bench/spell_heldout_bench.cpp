// How the Amharic spell checker does on real text it was not built from: the Amharic interface
// translations of LibreOffice (Debian's libreoffice-l10n-am), which no input of
// tools/spellbuild/build-resources contains. Reports, as counters:
//   correct words flagged (running words and distinct words of the text);
//   one-syllable slips of its words (a vowel order or a consonant changed; spelling-variant
//   letters excluded; slips that are themselves words excluded): share flagged, share whose
//   right word is proposed first;
//   the same for slips of aspell's own words;
// and the CPU time of checking its first 1 000 words. The fixtures are prepared on first run by
// bench/spell-heldout-fixtures into build/bench/fixtures/spell. MERAVOX_SPELL_DIR, when set,
// names the resource folder to measure (for comparing resource builds); MERAVOX_SPELL_MISSES
// prints every slip that is missed or corrected wrongly.
#include "BenchHome.h"
#include "text/spell/AmharicSpellChecker.h"
#include "text/spell/Ethiopic.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "spell_heldout_bench: %s\n", qPrintable(message));
    std::exit(1);
}

std::shared_ptr<const AmharicSpellChecker> checker()
{
    static const auto loaded = [] {
        const QString env = qEnvironmentVariable("MERAVOX_SPELL_DIR");
        auto result = AmharicSpellChecker::load(env.isEmpty() ? AmharicSpellChecker::resourceDirectory() : env);
        if (!result)
            fail(result.error().description());
        return result.value();
    }();
    return loaded;
}

QString fixtureDir()
{
    static const QString dir = [] {
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/fixtures/spell");
        if (!QFileInfo::exists(path + QStringLiteral("/words.txt"))
            || !QFileInfo::exists(path + QStringLiteral("/libreoffice"))) {
            const int rc
                = QProcess::execute(QStringLiteral(MERAVOX_SOURCE_DIR "/bench/spell-heldout-fixtures"), {path});
            if (rc != 0)
                fail(QStringLiteral("bench/spell-heldout-fixtures failed"));
        }
        return path;
    }();
    return dir;
}

// The translated strings of a gettext catalogue; plural forms are separated by NUL there.
QStringList moTranslations(const QByteArray& bytes)
{
    QStringList out;
    if (bytes.size() < 28 || qFromLittleEndian<quint32>(bytes.constData()) != 0x950412deu)
        return out;
    const quint32 count = qFromLittleEndian<quint32>(bytes.constData() + 8);
    const quint32 table = qFromLittleEndian<quint32>(bytes.constData() + 16);
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype at = qsizetype(table) + 8 * qsizetype(i);
        if (at + 8 > bytes.size())
            break;
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + at);
        const quint32 offset = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (qsizetype(offset) + qsizetype(length) > bytes.size())
            break;
        for (const QByteArray& form : bytes.mid(offset, length).split('\0'))
            out.append(QString::fromUtf8(form));
    }
    return out;
}

QStringList tokens(const QString& text)
{
    QStringList out;
    std::u32string current;
    for (const char32_t c : Ethiopic::scalars(text + QLatin1Char(' '))) {
        if (Ethiopic::isWordScalar(c)) {
            current.push_back(c);
        } else if (!current.empty()) {
            out.append(Ethiopic::fromScalars(current));
            current.clear();
        }
    }
    return out;
}

struct HeldOut {
    QStringList running; // every word in text order
    std::map<QString, int> counts;
    QSet<QString> words; // what counts as a word when a slip is judged
};

const HeldOut& heldOut()
{
    static const HeldOut built = [] {
        HeldOut h;
        QStringList files;
        for (QDirIterator it(fixtureDir() + QStringLiteral("/libreoffice"), {QStringLiteral("*.mo")}, QDir::Files,
                 QDirIterator::Subdirectories);
             it.hasNext();)
            files.append(it.next());
        std::sort(files.begin(), files.end());
        for (const QString& path : std::as_const(files)) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                fail(QStringLiteral("cannot read ") + path);
            for (const QString& text : moTranslations(file.readAll()))
                h.running += tokens(text);
        }
        if (h.running.size() < 10000)
            fail(QStringLiteral("the held-out text has only %1 words").arg(h.running.size()));
        for (const QString& w : std::as_const(h.running))
            ++h.counts[w];
        QFile words(fixtureDir() + QStringLiteral("/words.txt"));
        if (!words.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read words.txt"));
        for (const QByteArray& line : words.readAll().split('\n'))
            if (!line.isEmpty())
                h.words.insert(QString::fromUtf8(line));
        for (const auto& [w, n] : h.counts)
            h.words.insert(w);
        return h;
    }();
    return built;
}

// One syllable changed: its vowel order, or its consonant (same vowel, another row). Letters of
// the same spelling group (ሀ/ሐ/ኀ/ኸ, አ/ዐ, ሰ/ሠ, ጸ/ፀ) are variants, never a slip.
std::optional<QString> slip(const QString& word, QRandomGenerator& random, bool vowelOnly)
{
    std::u32string s = Ethiopic::scalars(word);
    const size_t at = random.bounded(int(s.size()));
    const char32_t x = s[at];
    if (!Ethiopic::isAssignedSyllable(x))
        return std::nullopt;
    const bool vowel = vowelOnly || random.bounded(2) == 0;
    for (int tries = 0; tries < 32; ++tries) {
        const char32_t v = vowel
            ? Ethiopic::rowBase(x) + char32_t(random.bounded(8))
            : Ethiopic::first + 8 * char32_t(random.bounded(int((Ethiopic::last - Ethiopic::first) / 8 + 1)))
                + char32_t(Ethiopic::vowelOrder(x));
        if (v != x && Ethiopic::isAssignedSyllable(v) && Ethiopic::fold(v) != Ethiopic::fold(x)) {
            s[at] = v;
            return Ethiopic::fromScalars(s);
        }
    }
    return std::nullopt;
}

struct SlipFigures {
    int slips = 0;
    int realWords = 0; // generated slips that were words, left out
    int flagged = 0;
    int rightFirst = 0;
};

// Slips of words drawn from `words` with their repetitions (so a running text's common words are
// slipped as often as they are typed), or of each distinct word alike.
SlipFigures measureSlips(QStringList words, int wanted, quint32 seed, bool distinct, bool vowelOnly = false)
{
    words.erase(std::remove_if(words.begin(), words.end(), [](const QString& w) { return w.size() < 3; }), words.end());
    std::sort(words.begin(), words.end());
    if (distinct)
        words.erase(std::unique(words.begin(), words.end()), words.end());
    QRandomGenerator random(seed);
    SlipFigures f;
    const auto c = checker();
    while (f.slips < wanted) {
        const QString word = words[random.bounded(int(words.size()))];
        const auto slipped = slip(word, random, vowelOnly);
        if (!slipped)
            continue;
        if (heldOut().words.contains(*slipped)) {
            ++f.realWords;
            continue;
        }
        ++f.slips;
        if (const auto proposals = c->suggestions(*slipped, {})) {
            ++f.flagged;
            f.rightFirst += proposals->first() == word ? 1 : 0;
            if (qEnvironmentVariableIsSet("MERAVOX_SPELL_MISSES") && proposals->first() != word)
                std::fprintf(stderr, "WRONG %s -> %s : %s\n", qPrintable(word), qPrintable(*slipped),
                    qPrintable(proposals->join(' ')));
        } else if (qEnvironmentVariableIsSet("MERAVOX_SPELL_MISSES")) {
            std::fprintf(stderr, "MISS %s -> %s acc=%d\n", qPrintable(word), qPrintable(*slipped),
                int(c->isAcceptable(*slipped, {})));
        }
    }
    return f;
}

double percent(int part, int whole)
{
    return whole == 0 ? 0.0 : 100.0 * part / whole;
}

void BM_HeldOutFigures(benchmark::State& state)
{
    const HeldOut& h = heldOut();
    const auto c = checker();
    int flaggedRunning = 0;
    int flaggedDistinct = 0;
    SlipFigures held;
    SlipFigures heldDistinct;
    SlipFigures aspell;
    SlipFigures aspellVowel;
    for (auto _ : state) {
        flaggedRunning = flaggedDistinct = 0;
        for (const auto& [w, n] : h.counts)
            if (c->suggestions(w, {})) {
                flaggedRunning += n;
                ++flaggedDistinct;
            }
        QStringList distinct;
        for (const auto& [w, n] : h.counts)
            distinct.append(w);
        held = measureSlips(h.running, 2000, 21, false);
        heldDistinct = measureSlips(distinct, 2000, 22, true);
        aspell = measureSlips(c->reviewed().keys(), 2000, 23, true);
        aspellVowel = measureSlips(c->reviewed().keys(), 2000, 24, true, true);
    }
    state.counters["words"] = double(h.running.size());
    state.counters["distinct"] = double(h.counts.size());
    state.counters["correctFlagged%"] = percent(flaggedRunning, int(h.running.size()));
    state.counters["distinctFlagged%"] = percent(flaggedDistinct, int(h.counts.size()));
    state.counters["slipFlagged%"] = percent(held.flagged, held.slips);
    state.counters["slipRightFirst%"] = percent(held.rightFirst, held.slips);
    state.counters["slipWordsLeftOut"] = double(held.realWords);
    state.counters["distinctSlipFlagged%"] = percent(heldDistinct.flagged, heldDistinct.slips);
    state.counters["distinctSlipRightFirst%"] = percent(heldDistinct.rightFirst, heldDistinct.slips);
    state.counters["aspellSlipFlagged%"] = percent(aspell.flagged, aspell.slips);
    state.counters["aspellSlipRightFirst%"] = percent(aspell.rightFirst, aspell.slips);
    state.counters["aspellVowelSlipFlagged%"] = percent(aspellVowel.flagged, aspellVowel.slips);
    state.counters["aspellVowelSlipRightFirst%"] = percent(aspellVowel.rightFirst, aspellVowel.slips);
}
BENCHMARK(BM_HeldOutFigures)->Iterations(1)->Unit(benchmark::kSecond);

// The first 1 000 words of the held-out text, as one text.
void BM_CheckHeldOut1000Words(benchmark::State& state)
{
    const auto c = checker();
    const QString text = heldOut().running.mid(0, 1000).join(QLatin1Char(' '));
    qsizetype flags = 0;
    for (auto _ : state)
        flags = c->check(text, {}).size();
    state.counters["flags"] = double(flags);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CheckHeldOut1000Words)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksInTemporaryHome(argc, argv);
}
