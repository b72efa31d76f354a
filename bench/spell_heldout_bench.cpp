// How the Amharic spell checker does on real text it was not built from: the Amharic interface
// translations of LibreOffice (Debian's libreoffice-l10n-am), which no input of
// tools/spellbuild/build-resources contains, split into a development split (Calc's catalogue),
// on which the checker's constants may be chosen, and the measurement text (the other 32).
// Reports, as counters:
//   correct words flagged (running words and distinct words of the text);
//   one-syllable slips of its words (a vowel order or a consonant changed; spelling-variant
//   letters excluded; slips that are themselves words counted apart): share flagged, share whose
//   right word is proposed first or among the proposals, and the misses by cause;
//   the same for slips of aspell's own words;
// and the CPU time of checking its first 1 000 words. The fixtures are prepared on first run by
// bench/spell-heldout-fixtures into build/bench/fixtures/spell. MERAVOX_SPELL_DIR, when set,
// names the resource folder to measure (for comparing resource builds); MERAVOX_SPELL_MISSES
// prints every correct word flagged and every slip that is missed or corrected wrongly.
#include "BenchHome.h"
#include "kit/text/spell/AmharicSpellChecker.h"
#include "kit/text/spell/Ethiopic.h"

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
        auto result = AmharicSpellChecker::load(env.isEmpty() ? SpellResources::directory() : env);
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

// What counts as a word when a slip is judged: tesseract-ocr-amh's list and aspell-am's words.
const QSet<QString>& listedWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> out;
        QFile file(fixtureDir() + QStringLiteral("/words.txt"));
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read words.txt"));
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                out.insert(QString::fromUtf8(line));
        return out;
    }();
    return words;
}

struct HeldOut {
    QStringList running; // every word in text order
    std::map<QString, int> counts;
    QSet<QString> words; // the listed words and the text's own
};

// The text is split by catalogue: Calc's (sc.mo, about a fifth of the words) is the development
// split, on which the checker's constants may be chosen; the other 32 catalogues are the
// measurement text and are never used for choosing anything.
enum class Split { measurement, development, whole };

HeldOut readHeldOut(Split split)
{
    HeldOut h;
    QStringList files;
    for (QDirIterator it(fixtureDir() + QStringLiteral("/libreoffice"), {QStringLiteral("*.mo")}, QDir::Files,
             QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        const bool development = path.endsWith(QStringLiteral("/sc.mo"));
        if (split == Split::whole || development == (split == Split::development))
            files.append(path);
    }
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
    h.words = listedWords();
    for (const auto& [w, n] : h.counts)
        h.words.insert(w);
    return h;
}

// MERAVOX_SPELL_WHOLE measures all 33 catalogues, as the figures before the split did.
const HeldOut& heldOut()
{
    static const HeldOut built
        = readHeldOut(qEnvironmentVariableIsSet("MERAVOX_SPELL_WHOLE") ? Split::whole : Split::measurement);
    return built;
}

// The spelling-variant rows (ሀ/ሐ/ኀ/ኸ, አ/ዐ, ሰ/ሠ, ጸ/ፀ): 0 for a row outside them.
int variantGroup(char32_t c)
{
    switch (Ethiopic::rowBase(c)) {
    case 0x1200:
    case 0x1210:
    case 0x1280:
    case 0x12B8:
        return 1;
    case 0x12A0:
    case 0x12D0:
        return 2;
    case 0x1230:
    case 0x1220:
        return 3;
    case 0x1338:
    case 0x1340:
        return 4;
    default:
        return 0;
    }
}

// A change inside a spelling-variant group is a variant, never a slip: the same vowel in another
// row of the group (every order, the labialised one included), or letters the spelling fold
// merges (ሀ and ሃ are both "ha").
bool isVariantChange(char32_t from, char32_t to)
{
    if (Ethiopic::fold(from) == Ethiopic::fold(to))
        return true;
    return variantGroup(from) != 0 && variantGroup(from) == variantGroup(to)
        && Ethiopic::vowelOrder(from) == Ethiopic::vowelOrder(to);
}

// One syllable changed: its vowel order, or its consonant (same vowel, another row).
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
        if (v != x && Ethiopic::isAssignedSyllable(v) && !isVariantChange(x, v)) {
            s[at] = v;
            return Ethiopic::fromScalars(s);
        }
    }
    return std::nullopt;
}

struct SlipFigures {
    int slips = 0; // non-word slips measured
    int listedWords = 0; // generated slips that are words of the text, of aspell or of tesseract's list
    int attestedWords = 0; // the others the checker's own resources attest (the build's corpus)
    int flagged = 0;
    int rightFirst = 0;
    int rightProposed = 0; // first, second or third
    int missAccepted = 0; // not flagged: an affix analysis accepts the slip
    int missUntrusted = 0; // not flagged: no proposal trusted enough
};

// Slips of words drawn from `words` with their repetitions (so a running text's common words are
// slipped as often as they are typed), or of each distinct word alike. A slip that is itself a
// word is a real-word error, out of a non-word checker's reach: it is counted apart, not measured.
SlipFigures measureSlips(QStringList words, const QSet<QString>& realWords, int wanted, quint32 seed, bool distinct,
    bool vowelOnly = false, const char* label = "")
{
    words.erase(std::remove_if(words.begin(), words.end(), [](const QString& w) { return w.size() < 3; }), words.end());
    std::sort(words.begin(), words.end());
    if (distinct)
        words.erase(std::unique(words.begin(), words.end()), words.end());
    QRandomGenerator random(seed);
    SlipFigures f;
    const auto c = checker();
    const bool show = qEnvironmentVariableIsSet("MERAVOX_SPELL_MISSES");
    while (f.slips < wanted) {
        const QString word = words[random.bounded(int(words.size()))];
        const auto slipped = slip(word, random, vowelOnly);
        if (!slipped)
            continue;
        if (realWords.contains(*slipped)) {
            ++f.listedWords;
            continue;
        }
        const std::u32string scalars = Ethiopic::scalars(*slipped);
        const std::uint64_t hash = Ethiopic::scalarHash(scalars);
        if (c->resources().reviewed().contains(*slipped)
            || (c->resources().attested().containsScalars(scalars) && c->resources().attestedForms().weight(hash))) {
            ++f.attestedWords;
            continue;
        }
        ++f.slips;
        if (const auto proposals = c->suggestions(*slipped, {})) {
            ++f.flagged;
            f.rightFirst += proposals->first() == word ? 1 : 0;
            f.rightProposed += proposals->contains(word) ? 1 : 0;
            if (show && proposals->first() != word)
                std::fprintf(stderr, "%s WRONG %s -> %s : %s\n", label, qPrintable(word), qPrintable(*slipped),
                    qPrintable(proposals->join(' ')));
        } else {
            const bool accepted = c->isAcceptable(*slipped, {});
            ++(accepted ? f.missAccepted : f.missUntrusted);
            if (show)
                std::fprintf(stderr, "%s MISS %s -> %s %s\n", label, qPrintable(word), qPrintable(*slipped),
                    accepted ? "accepted" : "untrusted");
        }
    }
    return f;
}

double percent(int part, int whole)
{
    return whole == 0 ? 0.0 : 100.0 * part / whole;
}

void report(benchmark::State& state, const std::string& name, const SlipFigures& f)
{
    state.counters[name + "Flagged%"] = percent(f.flagged, f.slips);
    state.counters[name + "RightFirst%"] = percent(f.rightFirst, f.slips);
    state.counters[name + "RightProposed%"] = percent(f.rightProposed, f.slips);
    // Of the misses: accepted by an affix analysis; the rest had no trusted proposal.
    state.counters[name + "MissAccepted"] = double(f.missAccepted);
    state.counters[name + "MissUntrusted"] = double(f.missUntrusted);
    // Slips that were words, left out: listed, or attested by the build's corpus only.
    state.counters[name + "Listed"] = double(f.listedWords);
    state.counters[name + "Attested"] = double(f.attestedWords);
}

// Slips of aspell's words, vowel or consonant and vowel only. They are not the held-out text.
void reportAspell(benchmark::State& state)
{
    const auto c = checker();
    const QSet<QString>& words = listedWords();
    report(state, "aspellSlip", measureSlips(c->resources().reviewed().keys(), words, 2000, 23, true, false, "aspell"));
    report(state, "aspellVowelSlip",
        measureSlips(c->resources().reviewed().keys(), words, 2000, 24, true, true, "aspellVowel"));
}

void measureText(benchmark::State& state, const HeldOut& h, quint32 seed)
{
    const auto c = checker();
    int flaggedRunning = 0;
    int flaggedDistinct = 0;
    for (const auto& [w, n] : h.counts)
        if (const auto proposals = c->suggestions(w, {})) {
            flaggedRunning += n;
            ++flaggedDistinct;
            if (qEnvironmentVariableIsSet("MERAVOX_SPELL_MISSES"))
                std::fprintf(stderr, "CORRECT %d %s : %s\n", n, qPrintable(w), qPrintable(proposals->join(' ')));
        }
    QStringList distinct;
    for (const auto& [w, n] : h.counts)
        distinct.append(w);
    state.counters["words"] = double(h.running.size());
    state.counters["distinct"] = double(h.counts.size());
    state.counters["correctFlagged%"] = percent(flaggedRunning, int(h.running.size()));
    state.counters["distinctFlagged%"] = percent(flaggedDistinct, int(h.counts.size()));
    report(state, "slip", measureSlips(h.running, h.words, 2000, seed, false, false, "running"));
    report(state, "distinctSlip", measureSlips(distinct, h.words, 2000, seed + 1, true, false, "distinct"));
    reportAspell(state);
}

void BM_HeldOutFigures(benchmark::State& state)
{
    for ([[maybe_unused]] auto _ : state)
        measureText(state, heldOut(), 21);
}
BENCHMARK(BM_HeldOutFigures)->Iterations(1)->Unit(benchmark::kSecond);

// The development split alone (run it with --benchmark_filter=Development: the measurement text
// is then never read). Other seeds than the measurement's.
void BM_DevelopmentFigures(benchmark::State& state)
{
    const HeldOut h = readHeldOut(Split::development);
    for ([[maybe_unused]] auto _ : state)
        measureText(state, h, 41);
}
BENCHMARK(BM_DevelopmentFigures)->Iterations(1)->Unit(benchmark::kSecond);

// The first 1 000 words of the held-out text, as one text.
void BM_CheckHeldOut1000Words(benchmark::State& state)
{
    const auto c = checker();
    const QString text = heldOut().running.mid(0, 1000).join(QLatin1Char(' '));
    qsizetype flags = 0;
    for ([[maybe_unused]] auto _ : state)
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
