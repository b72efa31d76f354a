// Builds the three spelling resources from a word list, real Amharic text and an optional
// frequency list. Output is sorted and carries no dates, so the same inputs give the same bytes.
#include "kit/text/spell/AttestedForms.h"
#include "kit/text/spell/Bloom.h"
#include "kit/text/spell/Ethiopic.h"
#include "kit/text/spell/SpellResources.h"
#include "kit/text/spell/StemAnalysis.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <unordered_map>

namespace {

constexpr double targetFalsePositiveRate = 0.001;
constexpr qint64 baseWeight = 10;

struct Options {
    QString words;
    QStringList corpora;
    QString frequencies;
    QStringList forms;
    QString out;
};

// Orders by scalar values so the files read the same in every locale.
struct ScalarLess {
    bool operator()(const QString& a, const QString& b) const { return Ethiopic::scalars(a) < Ethiopic::scalars(b); }
};
using WordCounts = std::map<QString, qint64, ScalarLess>;

bool isWord(const QString& token)
{
    const std::u32string s = Ethiopic::scalars(token);
    return !s.empty() && std::all_of(s.begin(), s.end(), Ethiopic::isWordScalar);
}

// Maximal runs of Ethiopic word scalars, as the checker sees words.
QStringList tokens(const QString& text)
{
    QStringList out;
    QString current;
    for (const char32_t c : Ethiopic::scalars(text)) {
        if (Ethiopic::isWordScalar(c)) {
            current.append(QChar(char16_t(c)));
        } else if (!current.isEmpty()) {
            out.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "spellbuild: cannot read %s\n", qPrintable(path));
        return std::nullopt;
    }
    return file.readAll();
}

// The translated strings of a gettext catalogue (.mo), joined by line feeds.
std::optional<QString> moTranslations(const QByteArray& bytes)
{
    auto u32 = [&](qsizetype at, bool big) -> std::optional<quint32> {
        if (at < 0 || at + 4 > bytes.size())
            return std::nullopt;
        return big ? qFromBigEndian<quint32>(bytes.constData() + at)
                   : qFromLittleEndian<quint32>(bytes.constData() + at);
    };
    const auto magic = u32(0, false);
    if (!magic || (*magic != 0x950412deu && *magic != 0xde120495u))
        return std::nullopt;
    const bool big = *magic == 0xde120495u;
    const auto count = u32(8, big);
    const auto table = u32(16, big);
    if (!count || !table)
        return std::nullopt;
    QString text;
    for (quint32 i = 0; i < *count; ++i) {
        const auto length = u32(qsizetype(*table) + 8 * qsizetype(i), big);
        const auto offset = u32(qsizetype(*table) + 8 * qsizetype(i) + 4, big);
        if (!length || !offset || qsizetype(*offset) + qsizetype(*length) > bytes.size())
            return std::nullopt;
        text += QString::fromUtf8(bytes.constData() + *offset, *length) + QLatin1Char('\n');
    }
    return text;
}

// Text of a corpus file: a gettext catalogue, or plain UTF-8 where glibc locale escapes such as
// <U1230> stand for their characters.
std::optional<QString> corpusText(const QString& path)
{
    const auto bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    if (auto mo = moTranslations(*bytes))
        return mo;
    QString text = QString::fromUtf8(*bytes);
    static const QRegularExpression escape(QStringLiteral("<U([0-9A-Fa-f]{4,6})>"));
    QString decoded;
    qsizetype last = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        decoded += text.mid(last, match.capturedStart() - last);
        decoded += Ethiopic::fromScalars(std::u32string(1, char32_t(match.captured(1).toUInt(nullptr, 16))));
        last = match.capturedEnd();
    }
    decoded += text.mid(last);
    return decoded;
}

// Why a line of the large form list was dropped, for the builder's report and the README.
struct FormNoise {
    qint64 read = 0;
    qint64 notEthiopic = 0; // Latin letters, digits, punctuation, other scripts, mixed scripts
    qint64 oneSyllable = 0;
};

// The forms of a large list that are plain Ethiopic words of two syllables or more. A line with
// anything else in it (a Latin letter, a digit, ። or / inside, another script) is dropped whole:
// such lines are abbreviations, numbers or run-together words, not forms a writer would type.
std::optional<QStringList> readForms(const QString& path, FormNoise& noise)
{
    const auto bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    QStringList forms;
    for (const QString& line : QString::fromUtf8(*bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString form = line.trimmed();
        if (form.isEmpty())
            continue;
        ++noise.read;
        if (!isWord(form))
            ++noise.notEthiopic;
        else if (Ethiopic::scalars(form).size() < 2)
            ++noise.oneSyllable;
        else
            forms.append(form);
    }
    return forms;
}

// A frequency proxy for every attested form: how many attested forms share its best-supported
// stem (the form itself or a noun-level stem of two or more syllables). A real word comes with
// its inflections, a stray misspelling of a web page mostly alone.
std::unordered_map<std::uint64_t, std::uint8_t> attestedProxies(const QSet<QString>& attested)
{
    std::unordered_map<std::uint64_t, std::uint32_t> counts;
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> stems;
    counts.reserve(size_t(attested.size()) * 4);
    stems.reserve(size_t(attested.size()));
    for (const QString& word : attested) {
        const std::u32string form = Ethiopic::scalars(word);
        std::vector<std::uint64_t> own {Ethiopic::scalarHash(form)};
        for (const std::u32string& v : StemAnalysis::variants(form, false))
            if (v.size() >= 2)
                own.push_back(Ethiopic::scalarHash(v));
        std::sort(own.begin(), own.end());
        own.erase(std::unique(own.begin(), own.end()), own.end());
        for (std::uint64_t h : own)
            ++counts[h];
        stems.emplace(Ethiopic::scalarHash(form), std::move(own));
    }
    std::unordered_map<std::uint64_t, std::uint8_t> out;
    out.reserve(stems.size());
    for (const auto& [form, own] : stems) {
        std::uint32_t best = 1;
        for (std::uint64_t h : own)
            best = std::max(best, counts[h]);
        const double extensions = double(counts[form] - 1);
        const double score = 10.0 * std::log2(1.0 + extensions) + 4.0 * std::log2(double(best));
        out.emplace(form, std::uint8_t(std::min(255.0, std::round(score))));
    }
    return out;
}

qint64 weightFor(qint64 count)
{
    return baseWeight + 2 * qint64(std::floor(std::log2(1.0 + double(count))));
}

// Smallest byte-aligned m, with its best k, whose expected false-positive rate is within target.
Bloom sizedBloom(qint64 n)
{
    const double items = double(std::max<qint64>(n, 1));
    std::uint64_t m
        = std::uint64_t(std::ceil(-items * std::log(targetFalsePositiveRate) / (std::log(2.0) * std::log(2.0))));
    for (;; m += 8) {
        m = (m + 7) / 8 * 8;
        const auto k = std::uint32_t(
            std::clamp(std::round(double(m) / items * std::log(2.0)), 1.0, double(Bloom::maxHashCount)));
        const double rate = std::pow(1.0 - std::exp(-double(k) * items / double(m)), double(k));
        if (rate <= targetFalsePositiveRate) {
            Bloom bloom;
            bloom.m = m;
            bloom.k = k;
            bloom.bits = QByteArray(qsizetype(m / 8), '\0');
            return bloom;
        }
    }
}

bool write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "spellbuild: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

int usage()
{
    std::fprintf(stderr,
        "usage: spellbuild --words FILE [--corpus FILE]... [--frequencies FILE] [--forms FILE]... --out DIR\n"
        "  --words        reviewed words, separated by white space (an aspell word list)\n"
        "  --corpus       real Amharic text (UTF-8, glibc locale source or gettext .mo)\n"
        "  --frequencies  lines of WORD COUNT from a larger corpus, added to the counts\n"
        "  --forms        a large list of attested word forms, one per line (noise is dropped)\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    Options options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size())
            return usage();
        const QString& value = args[++i];
        if (a == QLatin1String("--words"))
            options.words = value;
        else if (a == QLatin1String("--corpus"))
            options.corpora.append(value);
        else if (a == QLatin1String("--frequencies"))
            options.frequencies = value;
        else if (a == QLatin1String("--forms"))
            options.forms.append(value);
        else if (a == QLatin1String("--out"))
            options.out = value;
        else
            return usage();
    }
    if (options.words.isEmpty() || options.out.isEmpty())
        return usage();

    const auto wordBytes = readFile(options.words);
    if (!wordBytes)
        return 1;
    WordCounts reviewed;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString& w : QString::fromUtf8(*wordBytes).split(space, Qt::SkipEmptyParts))
        if (isWord(w))
            reviewed.emplace(w, 0);
    if (reviewed.empty()) {
        std::fprintf(stderr, "spellbuild: no Ethiopic words in %s\n", qPrintable(options.words));
        return 1;
    }

    WordCounts seen;
    for (const QString& path : std::as_const(options.corpora)) {
        const auto text = corpusText(path);
        if (!text)
            return 1;
        for (const QString& t : tokens(*text))
            ++seen[t];
    }
    if (!options.frequencies.isEmpty()) {
        const auto bytes = readFile(options.frequencies);
        if (!bytes)
            return 1;
        int lineNumber = 0;
        for (const QString& line : QString::fromUtf8(*bytes).split(QLatin1Char('\n'))) {
            ++lineNumber;
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
                continue;
            const QStringList fields = trimmed.split(space);
            bool ok = false;
            const qint64 count = fields.value(1).toLongLong(&ok);
            if (fields.size() != 2 || !ok || count < 0) {
                std::fprintf(
                    stderr, "spellbuild: %s:%d: expected WORD COUNT\n", qPrintable(options.frequencies), lineNumber);
                return 1;
            }
            if (isWord(fields[0]))
                seen[fields[0]] += count;
        }
    }
    FormNoise noise;
    QStringList forms;
    for (const QString& path : std::as_const(options.forms)) {
        const auto read = readForms(path, noise);
        if (!read)
            return 1;
        forms += *read;
    }

    for (auto& [word, count] : reviewed)
        if (const auto it = seen.find(word); it != seen.end())
            count = it->second;

    QSet<QString> attested;
    for (const auto& [word, count] : reviewed)
        attested.insert(word);
    for (const auto& [word, count] : seen)
        attested.insert(word);
    for (const QString& word : std::as_const(forms))
        attested.insert(word);
    Bloom bloom = sizedBloom(attested.size());
    for (const QString& word : std::as_const(attested))
        bloom.add(word);

    const auto proxies = attestedProxies(attested);

    QByteArray reviewedOut = "# Amharic reviewed words: word, corpus count, weight (see README.md)\n";
    for (const auto& [word, count] : reviewed)
        reviewedOut
            += word.toUtf8() + '\t' + QByteArray::number(count) + '\t' + QByteArray::number(weightFor(count)) + '\n';

    // Where several reviewed spellings share a fold, the most frequent is the canonical one (on a
    // tie the spelling that is its own fold, then the first) and the others are variants; the
    // checker then names no spelling for that fold.
    std::map<QString, QList<QString>, ScalarLess> byFold;
    for (const auto& [word, count] : reviewed)
        byFold[Ethiopic::fold(word)].append(word);
    QMap<QString, QString> tags;
    for (const auto& [fold, words] : byFold) {
        QString canonical = words.first();
        for (const QString& w : words)
            if (reviewed.at(w) > reviewed.at(canonical)
                || (reviewed.at(w) == reviewed.at(canonical) && w == fold && canonical != fold))
                canonical = w;
        for (const QString& w : words)
            tags.insert(w, w == canonical ? QStringLiteral("canonical") : QStringLiteral("variant"));
    }
    QByteArray lexiconOut = "# Amharic lexicon: word, canonical or variant (see README.md)\n";
    for (const auto& [word, count] : reviewed)
        lexiconOut += word.toUtf8() + '\t' + tags.value(word).toUtf8() + '\n';

    // Every attested form of two syllables or more can be proposed; one-syllable forms are never
    // worth a correction.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> entries;
    entries.reserve(size_t(attested.size()));
    for (const QString& word : std::as_const(attested)) {
        const std::u32string form = Ethiopic::scalars(word);
        if (form.size() >= 2) {
            const std::uint64_t h = Ethiopic::scalarHash(form);
            entries.emplace_back(AttestedForms::fingerprint(h), proxies.at(h));
        }
    }
    const AttestedForms formTable = AttestedForms::fromEntries(std::move(entries));

    if (!QDir().mkpath(options.out))
        return 1;
    const QDir out(options.out);
    if (!write(out.filePath(QLatin1String(SpellResources::reviewedFile)), reviewedOut)
        || !write(out.filePath(QLatin1String(SpellResources::lexiconFile)), lexiconOut)
        || !write(out.filePath(QLatin1String(SpellResources::attestedFile)), bloom.serialized())
        || !write(out.filePath(QLatin1String(SpellResources::formsFile)), formTable.serialized()))
        return 1;

    const qint64 raised = std::count_if(reviewed.begin(), reviewed.end(), [](const auto& e) { return e.second > 0; });
    std::printf("reviewed words: %zu (%lld seen in the corpus)\nlexicon variants: %lld\nattested forms: %lld\n"
                "filter: m = %llu bits, k = %u\n"
                "form list: %lld lines, %lld dropped (not plain Ethiopic), %lld dropped (one syllable)\n"
                "proposable forms: %zu\n",
        reviewed.size(), static_cast<long long>(raised),
        static_cast<long long>(std::count(tags.cbegin(), tags.cend(), QStringLiteral("variant"))),
        static_cast<long long>(attested.size()), static_cast<unsigned long long>(bloom.m), bloom.k,
        static_cast<long long>(noise.read), static_cast<long long>(noise.notEthiopic),
        static_cast<long long>(noise.oneSyllable), formTable.size());
    return 0;
}
