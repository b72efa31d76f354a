#include "kit/text/LearnedCorrections.h"

#include "kit/core/JsonValues.h"
#include "kit/store/SharedStore.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>
#include <QTimeZone>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace LearnedCorrections {

namespace {

// Alignments larger than this (after the common prefix) are not learned from: the table would take
// more memory and time than an edit of a transcript can justify.
constexpr qsizetype maxAlignmentCells = qsizetype(1) << 22;
std::optional<Pair> decodePair(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue wrong = object.value(QLatin1StringView("wrong"));
    const QJsonValue right = object.value(QLatin1StringView("right"));
    const QJsonValue contexts = object.value(QLatin1StringView("contexts"));
    const QJsonValue lastSeen = object.value(QLatin1StringView("lastSeen"));
    const auto count = JsonValues::integer(object.value(QLatin1StringView("count")));
    if (!wrong.isString() || !right.isString() || !contexts.isArray() || !lastSeen.isDouble() || !count)
        return std::nullopt;
    Pair pair;
    pair.wrong = wrong.toString();
    pair.right = right.toString();
    pair.count = *count;
    pair.lastSeen = JsonValues::dateFromReferenceSeconds(lastSeen.toDouble());
    const QJsonArray list = contexts.toArray();
    pair.contexts.reserve(list.size());
    for (const QJsonValue entry : list) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject contextObject = entry.toObject();
        Context context;
        if (!JsonValues::optionalString(contextObject, QLatin1StringView("prev"), context.prev)
            || !JsonValues::optionalString(contextObject, QLatin1StringView("next"), context.next))
            return std::nullopt;
        pair.contexts.append(std::move(context));
    }
    return pair;
}

enum class ReadOutcome { missing, unreadable, undecodable, decoded };

// A decoded file with the lookup `apply` needs: the pairs confirmed often enough, by wrong word.
struct Decoded {
    QByteArray bytes;
    Model model;
    QHash<QString, QList<qsizetype>> confirmed;
};

// Every operation reads the file afresh; only decoding is skipped when the bytes are exactly those
// decoded last time, which keeps `apply` cheap on every transcript.
QMutex& cacheMutex()
{
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<const Decoded>& lastDecoded()
{
    static std::shared_ptr<const Decoded> last;
    return last;
}

std::shared_ptr<const Decoded> remember(QByteArray bytes, Model model)
{
    auto decoded = std::make_shared<Decoded>();
    decoded->bytes = std::move(bytes);
    decoded->model = std::move(model);
    for (qsizetype i = 0; i < decoded->model.pairs.size(); ++i) {
        const Pair& pair = decoded->model.pairs[i];
        if (pair.count > applyAfterCount)
            decoded->confirmed[pair.wrong].append(i);
    }
    QMutexLocker guard(&cacheMutex());
    lastDecoded() = decoded;
    return decoded;
}

// Every operation reads the file afresh; only decoding is skipped when the bytes are exactly those
// decoded (or saved) last time, which keeps `apply` cheap on every transcript.
std::shared_ptr<const Decoded> decodeCached(const QByteArray& bytes)
{
    {
        QMutexLocker guard(&cacheMutex());
        if (lastDecoded() && lastDecoded()->bytes == bytes)
            return lastDecoded();
    }
    auto model = decode(bytes);
    if (!model)
        return nullptr;
    return remember(bytes, std::move(*model));
}

struct ReadResult {
    ReadOutcome outcome;
    std::shared_ptr<const Decoded> decoded;
};

ReadResult readModel(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {ReadOutcome::missing, nullptr};
    if (!file.open(QIODevice::ReadOnly))
        return {ReadOutcome::unreadable, nullptr};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {ReadOutcome::unreadable, nullptr};
    auto decoded = decodeCached(bytes);
    if (!decoded)
        return {ReadOutcome::undecodable, nullptr};
    return {ReadOutcome::decoded, std::move(decoded)};
}

// The damaged file becomes learned_model.json.bak; a backup already there (an earlier damaged
// model, perhaps the only copy of it) is first kept under a dated name, never overwritten.
bool moveAside(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    const QString backup = folder + QLatin1String(backupFileName);
    const QFileInfo existing(backup);
    if (existing.exists() || existing.isSymLink()) {
        if (!existing.isFile() || existing.isSymLink())
            return false;
        const QString stamp = QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("yyyyMMdd-HHmmss"));
        QString dated = folder + QStringLiteral("learned_model.corrupt-%1.json").arg(stamp);
        for (int n = 2; QFileInfo::exists(dated); ++n)
            dated = folder + QStringLiteral("learned_model.corrupt-%1-%2.json").arg(stamp).arg(n);
        if (!QFile::rename(backup, dated))
            return false;
    }
    return QFile::rename(path, backup);
}

// Learning runs in several processes at once (the application, mvxtool): each read-change-write
// holds this lock beside the model, so none loses another's pairs.
std::unique_ptr<QLockFile> lockModel(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    lock->setStaleLockTime(std::chrono::seconds(30));
    if (!lock->tryLock(10000))
        return nullptr;
    return lock;
}

// The model for a learning run, or nothing when the stored file exists but could not be read or
// moved aside: saving over it would destroy the user's model.
std::optional<Model> loadForWriting(const QString& path)
{
    ReadResult result = readModel(path);
    switch (result.outcome) {
    case ReadOutcome::decoded:
        return result.decoded->model;
    case ReadOutcome::missing:
        return Model {};
    case ReadOutcome::unreadable:
        return std::nullopt;
    case ReadOutcome::undecodable:
        if (moveAside(path) || !QFile::exists(path))
            return Model {};
        return std::nullopt;
    }
    return std::nullopt;
}

// The stored model, or nothing when there is none; a file that does not decode is moved aside.
std::shared_ptr<const Decoded> loadStored()
{
    const QString path = modelPath();
    ReadResult result = readModel(path);
    if (result.outcome == ReadOutcome::undecodable) {
        // Under the lock, and only if the file is still the damaged one: a learning run may have
        // replaced it meanwhile.
        if (const auto lock = lockModel(path); lock && readModel(path).outcome == ReadOutcome::undecodable)
            moveAside(path);
    }
    return result.decoded;
}

void save(const QString& path, const Model& model)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray bytes = encode(model);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    if (file.commit())
        remember(bytes, model);
}

// One word-break iterator per thread: creating one costs far more than a short tokenisation.
icu::BreakIterator* wordIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            created.reset();
        return created;
    }();
    return iterator.get();
}

struct Observation {
    QString wrong;
    QString right;
    Context context;
};

std::vector<Observation> observe(const QStringList& raw, const QStringList& edited)
{
    // The walk always matches a common prefix first, so it is skipped without changing the result;
    // its last word is the context of a change right after it.
    qsizetype prefix = 0;
    while (prefix < raw.size() && prefix < edited.size() && raw[prefix] == edited[prefix])
        ++prefix;
    const qsizetype a = raw.size() - prefix;
    const qsizetype b = edited.size() - prefix;
    if (a == 0 && b == 0)
        return {};
    if ((a + 1) * (b + 1) > maxAlignmentCells)
        return {};
    auto A = [&](qsizetype i) -> const QString& { return raw[prefix + i]; };
    auto B = [&](qsizetype j) -> const QString& { return edited[prefix + j]; };

    const qsizetype width = b + 1;
    std::vector<qint32> table(size_t((a + 1) * width), 0);
    auto L = [&](qsizetype i, qsizetype j) -> qint32& { return table[size_t(i * width + j)]; };
    for (qsizetype i = a - 1; i >= 0; --i) {
        for (qsizetype j = b - 1; j >= 0; --j)
            L(i, j) = A(i) == B(j) ? L(i + 1, j + 1) + 1 : std::max(L(i + 1, j), L(i, j + 1));
    }

    // Operations as they are produced: a match carries its word; a replacement its two runs.
    struct Op {
        bool match;
        QString word;
        QStringList rawRun;
        QStringList editedRun;
    };
    std::vector<Op> ops;
    QStringList pendingRaw;
    QStringList pendingEdited;
    auto flush = [&] {
        if (!pendingRaw.isEmpty() || !pendingEdited.isEmpty()) {
            ops.push_back({false, {}, std::exchange(pendingRaw, {}), std::exchange(pendingEdited, {})});
        }
    };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a && j < b) {
        if (A(i) == B(j)) {
            flush();
            ops.push_back({true, A(i), {}, {}});
            ++i;
            ++j;
        } else if (L(i + 1, j) < L(i, j + 1)) {
            pendingEdited.append(B(j++));
        } else {
            pendingRaw.append(A(i++));
        }
    }
    while (i < a)
        pendingRaw.append(A(i++));
    while (j < b)
        pendingEdited.append(B(j++));
    flush();

    std::vector<Observation> observations;
    std::optional<QString> lastMatch;
    if (prefix > 0)
        lastMatch = raw[prefix - 1];
    for (size_t k = 0; k < ops.size(); ++k) {
        const Op& op = ops[k];
        if (op.match) {
            lastMatch = op.word;
            continue;
        }
        if (op.rawRun.size() != 1 || op.editedRun.size() != 1 || op.rawRun[0] == op.editedRun[0])
            continue;
        Context context {lastMatch, std::nullopt};
        if (k + 1 < ops.size() && ops[k + 1].match)
            context.next = ops[k + 1].word;
        observations.push_back({op.rawRun[0], op.editedRun[0], std::move(context)});
    }
    return observations;
}

QStringList tokenTexts(const QString& text)
{
    QStringList texts;
    const QList<Token> tokens = tokenize(text);
    texts.reserve(tokens.size());
    for (const Token& token : tokens)
        texts.append(token.text);
    return texts;
}

void appendContext(QList<Context>& contexts, const Context& context)
{
    if (!contexts.contains(context))
        contexts.append(context);
    if (contexts.size() > maxContexts)
        contexts.remove(0, contexts.size() - maxContexts);
}

} // namespace

QString modelPath()
{
    return SharedStore::sharedFolder() + QLatin1Char('/') + QLatin1String(fileName);
}

QList<Token> tokenize(const QString& text)
{
    QList<Token> tokens;
    if (text.isEmpty())
        return tokens;
    icu::BreakIterator* words = wordIterator();
    if (!words)
        return tokens;
    // ICU reads the QString's UTF-16 buffer in place; the iterator is re-pointed on every call.
    UErrorCode status = U_ZERO_ERROR;
    UText buffer = UTEXT_INITIALIZER;
    UText* utext = utext_openUChars(&buffer, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
    words->setText(utext, status);
    if (U_FAILURE(status)) {
        utext_close(utext);
        return tokens;
    }
    int32_t start = words->first();
    for (int32_t end = words->next(); end != icu::BreakIterator::DONE; start = end, end = words->next()) {
        if (end > start && words->getRuleStatus() >= UBRK_WORD_NONE_LIMIT)
            tokens.append({text.mid(start, end - start), start, end - start});
    }
    utext_close(utext);
    return tokens;
}

QByteArray encode(const Model& model)
{
    QJsonArray pairs;
    for (const Pair& pair : model.pairs) {
        QJsonArray contexts;
        for (const Context& context : pair.contexts) {
            QJsonObject object;
            if (context.prev)
                object.insert(QLatin1StringView("prev"), *context.prev);
            if (context.next)
                object.insert(QLatin1StringView("next"), *context.next);
            contexts.append(object);
        }
        QJsonObject object;
        object.insert(QLatin1StringView("wrong"), pair.wrong);
        object.insert(QLatin1StringView("right"), pair.right);
        object.insert(QLatin1StringView("contexts"), contexts);
        object.insert(QLatin1StringView("count"), double(pair.count));
        object.insert(QLatin1StringView("lastSeen"), JsonValues::secondsSinceReferenceDate(pair.lastSeen));
        pairs.append(object);
    }
    QJsonObject root;
    root.insert(QLatin1StringView("version"), double(model.version));
    root.insert(QLatin1StringView("pairs"), pairs);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<Model> decode(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    Model model;
    const QJsonValue version = root.value(QLatin1StringView("version"));
    if (version.isUndefined() || version.isNull()) {
        model.version = 0;
    } else {
        const auto number = JsonValues::integer(version);
        if (!number)
            return std::nullopt;
        model.version = *number;
    }
    const QJsonValue pairs = root.value(QLatin1StringView("pairs"));
    if (pairs.isUndefined() || pairs.isNull())
        return model;
    if (!pairs.isArray())
        return std::nullopt;
    const QJsonArray list = pairs.toArray();
    model.pairs.reserve(list.size());
    for (const QJsonValue entry : list) {
        auto pair = decodePair(entry);
        if (!pair)
            return std::nullopt;
        model.pairs.append(std::move(*pair));
    }
    return model;
}

Model load()
{
    const auto stored = loadStored();
    return stored ? stored->model : Model {};
}

QStringList knownRightWords()
{
    ReadResult result = readModel(modelPath());
    QStringList words;
    if (result.outcome != ReadOutcome::decoded)
        return words;
    words.reserve(result.decoded->model.pairs.size());
    for (const Pair& pair : result.decoded->model.pairs)
        words.append(pair.right);
    words.removeDuplicates();
    return words;
}

void learn(const QString& raw, const QString& edited)
{
    if (raw == edited)
        return;
    const QStringList rawWords = tokenTexts(raw);
    const QStringList editedWords = tokenTexts(edited);
    if (rawWords.isEmpty() || editedWords.isEmpty())
        return;
    const std::vector<Observation> observations = observe(rawWords, editedWords);
    if (observations.empty())
        return;

    const QString path = modelPath();
    const auto lock = lockModel(path);
    if (!lock)
        return;
    std::optional<Model> stored = loadForWriting(path);
    if (!stored)
        return;
    Model& model = *stored;
    const QDateTime now = QDateTime::currentDateTimeUtc();

    // Groups in order of first appearance; each counts once however often it occurs in this edit.
    QList<QString> order;
    QHash<QString, QList<const Observation*>> groups;
    for (const Observation& observation : observations) {
        const QString key = observation.wrong + QChar(u'\0') + observation.right;
        auto it = groups.find(key);
        if (it == groups.end()) {
            order.append(key);
            it = groups.insert(key, {});
        }
        it->append(&observation);
    }
    for (const QString& key : order) {
        const QList<const Observation*>& group = groups[key];
        const Observation& first = *group.front();
        auto existing = std::find_if(model.pairs.begin(), model.pairs.end(),
            [&](const Pair& pair) { return pair.wrong == first.wrong && pair.right == first.right; });
        if (existing != model.pairs.end()) {
            existing->count += 1;
            existing->lastSeen = now;
            for (const Observation* observation : group)
                appendContext(existing->contexts, observation->context);
        } else {
            Pair pair {first.wrong, first.right, {}, 1, now};
            for (const Observation* observation : group)
                appendContext(pair.contexts, observation->context);
            model.pairs.append(std::move(pair));
        }
    }

    if (model.pairs.size() > maxPairs) {
        std::stable_sort(model.pairs.begin(), model.pairs.end(), [](const Pair& x, const Pair& y) {
            if (x.count != y.count)
                return x.count > y.count;
            return x.lastSeen > y.lastSeen;
        });
        model.pairs.resize(maxPairs);
    }
    save(path, model);
}

QString apply(const QString& text)
{
    const auto stored = loadStored();
    if (!stored || stored->confirmed.isEmpty())
        return text;
    const QList<Pair>& pairs = stored->model.pairs;
    const QHash<QString, QList<qsizetype>>& candidates = stored->confirmed;
    const QList<Token> tokens = tokenize(text);

    struct Replacement {
        qsizetype start;
        qsizetype length;
        const QString* right;
    };
    std::vector<Replacement> replacements;
    std::vector<const Pair*> contextual;
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        const auto found = candidates.constFind(tokens[t].text);
        if (found == candidates.cend())
            continue;
        const QString* prev = t > 0 ? &tokens[t - 1].text : nullptr;
        const QString* next = t + 1 < tokens.size() ? &tokens[t + 1].text : nullptr;
        contextual.clear();
        for (const qsizetype index : *found) {
            const Pair* pair = &pairs[index];
            const bool matches = std::any_of(pair->contexts.begin(), pair->contexts.end(), [&](const Context& c) {
                return (c.prev && prev && *c.prev == *prev) || (c.next && next && *c.next == *next);
            });
            if (matches)
                contextual.push_back(pair);
        }
        const Pair* best = nullptr;
        bool tied = false;
        auto consider = [&](const Pair* pair) {
            if (!best || pair->count > best->count) {
                best = pair;
                tied = false;
            } else if (pair->count == best->count) {
                tied = true;
            }
        };
        if (contextual.empty()) {
            for (const qsizetype index : *found)
                consider(&pairs[index]);
        } else {
            for (const Pair* pair : contextual)
                consider(pair);
        }
        if (best && !tied)
            replacements.push_back({tokens[t].start, tokens[t].length, &best->right});
    }
    if (replacements.empty())
        return text;

    // Replacing from the end keeps the earlier ranges valid.
    QString result = text;
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it)
        result.replace(it->start, it->length, *it->right);
    return result;
}

} // namespace LearnedCorrections
