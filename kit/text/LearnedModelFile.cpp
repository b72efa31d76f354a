/*
 * Stores the learned model as compact JSON and keeps reads cheap and writes from several processes
 * consistent. readModel sorts the file into missing, unreadable, undecodable or decoded.
 * decodeCached keeps one mutex-guarded entry of the last bytes and their model, which save also
 * fills, so an unchanged file yields the same shared model object. update holds a lock file beside
 * the model across load, change and save; loadForWriting turns a missing or moved-aside file into
 * an empty model and refuses otherwise. Saving goes through QSaveFile, so a failed write leaves
 * the old file in place.
 */
#include "kit/text/LearnedModelFile.h"

#include "kit/core/JsonValues.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>

#include <chrono>
#include <utility>

using namespace LearnedCorrections;

namespace {

// Any missing or mistyped field, including a context that is not an object or whose prev or next
// the helper rejects, rejects the whole pair; lastSeen must be a JSON number.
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

// The bytes decoded (or saved) last, with their model. One entry is enough: there is one model file.
struct Decoded {
    QByteArray bytes;
    std::shared_ptr<const Model> model;
};

QMutex& cacheMutex()
{
    static QMutex mutex;
    return mutex;
}

Decoded& lastDecoded()
{
    static Decoded last;
    return last;
}

std::shared_ptr<const Model> remember(QByteArray bytes, Model model)
{
    // The model is wrapped before locking, so the mutex is held only to swap the entry; a replaced
    // model lives on while any caller still holds it.
    auto shared = std::make_shared<const Model>(std::move(model));
    QMutexLocker guard(&cacheMutex());
    lastDecoded() = {std::move(bytes), shared};
    return shared;
}

std::shared_ptr<const Model> decodeCached(const QByteArray& bytes)
{
    {
        QMutexLocker guard(&cacheMutex());
        // The entry counts as a hit only once filled, so the initial empty entry is never
        // returned.
        if (lastDecoded().model && lastDecoded().bytes == bytes)
            return lastDecoded().model;
    }
    // Decoding runs outside the lock: two threads with the same new bytes may both decode, and the
    // later call to remember replaces an equal model.
    auto model = LearnedModelFile::decode(bytes);
    if (!model)
        return nullptr;
    // A failed decode is not remembered, so a damaged file is decoded again on every read.
    return remember(bytes, std::move(*model));
}

enum class ReadOutcome { missing, unreadable, undecodable, decoded };

struct ReadResult {
    ReadOutcome outcome;
    std::shared_ptr<const Model> model;
};

ReadResult readModel(const QString& path)
{
    QFile file(path);
    // Missing and unreadable are kept apart because only a missing file may be replaced by an
    // empty model.
    if (!file.exists())
        return {ReadOutcome::missing, nullptr};
    if (!file.open(QIODevice::ReadOnly))
        return {ReadOutcome::unreadable, nullptr};
    const QByteArray bytes = file.readAll();
    // A read error after opening also counts as unreadable, so partial bytes never reach decode
    // and are never taken for a damaged file.
    if (file.error() != QFileDevice::NoError)
        return {ReadOutcome::unreadable, nullptr};
    auto model = decodeCached(bytes);
    if (!model)
        return {ReadOutcome::undecodable, nullptr};
    return {ReadOutcome::decoded, std::move(model)};
}

// The damaged file becomes learned_model.json.bak; a backup already there (an earlier damaged
// model, perhaps the only copy of it) is first kept under a dated name, never overwritten.
bool moveAside(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    const QString backup = folder + QLatin1String(LearnedModelFile::backupFileName);
    const QFileInfo existing(backup);
    // exists() follows a symlink and is false for a dangling one, hence the separate test;
    // anything but a regular file refuses the move and the damaged file stays.
    if (existing.exists() || existing.isSymLink()) {
        if (!existing.isFile() || existing.isSymLink())
            return false;
        // The C locale keeps the stamp's digits ASCII; if the dated name is taken, the loop tries
        // -2, -3 and so on until a name is free.
        const QString stamp = QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("yyyyMMdd-HHmmss"));
        QString dated = folder + QStringLiteral("learned_model.corrupt-%1.json").arg(stamp);
        for (int n = 2; QFileInfo::exists(dated); ++n)
            dated = folder + QStringLiteral("learned_model.corrupt-%1-%2.json").arg(stamp).arg(n);
        // If the old backup cannot be moved, the damaged file is not renamed over it.
        if (!QFile::rename(backup, dated))
            return false;
    }
    return QFile::rename(path, backup);
}

// Each read-change-write holds this lock beside the model.
std::unique_ptr<QLockFile> lockModel(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    // A lock left by a crashed process is taken over after 30 seconds; tryLock waits up to 10000
    // ms, and on timeout the caller gets nullptr and does nothing.
    lock->setStaleLockTime(std::chrono::seconds(30));
    if (!lock->tryLock(10000))
        return nullptr;
    return lock;
}

std::optional<Model> loadForWriting(const QString& path)
{
    const ReadResult result = readModel(path);
    switch (result.outcome) {
    case ReadOutcome::decoded:
        return *result.model;
    case ReadOutcome::missing:
        return Model {};
    case ReadOutcome::unreadable:
        return std::nullopt;
    case ReadOutcome::undecodable:
        // If moving aside failed but the file is gone anyway, an empty model overwrites nothing;
        // otherwise nullopt leaves the damaged file as it is.
        if (moveAside(path) || !QFile::exists(path))
            return Model {};
        return std::nullopt;
    }
    return std::nullopt;
}

void save(const QString& path, Model model)
{
    QSaveFile file(path);
    // Every failure here returns without a word: the previous file and the cache entry both stay.
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray bytes = LearnedModelFile::encode(model);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    if (file.commit())
        remember(bytes, std::move(model));
}

} // namespace

LearnedModelFile::LearnedModelFile(QString path)
    : m_path(std::move(path))
{
}

std::shared_ptr<const Model> LearnedModelFile::read() const
{
    // The outcome is dropped: missing, unreadable and undecodable all give null.
    return readModel(m_path).model;
}

std::shared_ptr<const Model> LearnedModelFile::load() const
{
    ReadResult result = readModel(m_path);
    if (result.outcome == ReadOutcome::undecodable) {
        // Under the lock, and only if the file is still the damaged one: a learning run may have
        // replaced it meanwhile.
        if (const auto lock = lockModel(m_path); lock && readModel(m_path).outcome == ReadOutcome::undecodable)
            moveAside(m_path);
    }
    // The first read's model is returned, which is null for a damaged file whether or not it was
    // moved.
    return std::move(result.model);
}

void LearnedModelFile::update(const std::function<void(Model&)>& change) const
{
    // The lock spans the load as well, so two updates cannot start from the same model and drop
    // each other's pairs.
    const auto lock = lockModel(m_path);
    if (!lock)
        return;
    std::optional<Model> model = loadForWriting(m_path);
    if (!model)
        return;
    change(*model);
    save(m_path, std::move(*model));
}

QByteArray LearnedModelFile::encode(const Model& model)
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
        // count and version go out as JSON numbers (doubles), exact for integers up to 2^53.
        object.insert(QLatin1StringView("count"), double(pair.count));
        object.insert(QLatin1StringView("lastSeen"), JsonValues::secondsSinceReferenceDate(pair.lastSeen));
        pairs.append(object);
    }
    QJsonObject root;
    root.insert(QLatin1StringView("version"), double(model.version));
    root.insert(QLatin1StringView("pairs"), pairs);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<LearnedModelFile::Model> LearnedModelFile::decode(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    Model model;
    const QJsonValue version = root.value(QLatin1StringView("version"));
    // A missing or null version decodes as 0, unlike the default of 1 that a fresh empty model
    // carries.
    if (version.isUndefined() || version.isNull()) {
        model.version = 0;
    } else {
        const auto number = JsonValues::integer(version);
        if (!number)
            return std::nullopt;
        model.version = *number;
    }
    const QJsonValue pairs = root.value(QLatin1StringView("pairs"));
    // A file without pairs decodes to a model with none, not to a failure.
    if (pairs.isUndefined() || pairs.isNull())
        return model;
    if (!pairs.isArray())
        return std::nullopt;
    const QJsonArray list = pairs.toArray();
    model.pairs.reserve(list.size());
    for (const QJsonValue entry : list) {
        auto pair = decodePair(entry);
        // One bad pair makes the whole file undecodable, so load moves it aside instead of
        // silently losing pairs.
        if (!pair)
            return std::nullopt;
        model.pairs.append(std::move(*pair));
    }
    return model;
}
