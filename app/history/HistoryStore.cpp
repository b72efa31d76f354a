/*
 * Loads the shared history file into this process's starting list, and merges this process's
 * pending changes into that file under an inter-process lock. load turns the persistence result
 * into a list. When the file can be neither read nor moved aside, load also disables the writer,
 * so every later writer job skips its write. merge locks, re-reads the file, applies
 * HistoryChanges and saves atomically; the header reserves it for the writer's thread. appliedTo
 * does the actual merging of inserts, deletions, order and cap.
 */
#include "app/history/HistoryStore.h"

#include "app/history/HistoryPersistence.h"
#include "kit/log/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

#include <filesystem>
#include <system_error>

// The writer targets the same url that load reads, so its jobs replace exactly this file.
HistoryStore::HistoryStore(const QString& url)
    : m_url(url)
    , m_writer(url, QThread::LowPriority)
{
}

QString HistoryStore::defaultURL()
{
    // This is empty only when Qt finds no writable data folder; the file then goes to the temp
    // folder under another name, and no folder is created.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return QDir(QDir::tempPath()).filePath(QStringLiteral("mvx_history.json"));
    const QString folder = base + QStringLiteral("/meravox");
    std::error_code error;
    // The error_code overload reports failure instead of throwing; the failure is only logged and
    // the path is still returned.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (error)
        qCInfo(lcMeravox).noquote() << "failed to create app support dir:" << QString::fromStdString(error.message());
    return folder + QStringLiteral("/history.json");
}

QList<TranscriptionEntry> HistoryStore::load(const QDateTime& now)
{
    using HistoryPersistence::LoadResult;
    LoadResult result = HistoryPersistence::load(m_url, now);
    switch (result.kind) {
    case LoadResult::Case::ok:
        return std::move(result.entries);
    case LoadResult::Case::recovered:
        // The damaged content stays at backupPath and this run starts with an empty history.
        qCInfo(lcMeravox).noquote() << "history.json failed to decode, moved aside to"
                                    << QFileInfo(result.backupPath).fileName();
        return {};
    case LoadResult::Case::unreadable:
        // disable is queued behind earlier jobs, so those still run; every job queued after it
        // skips, and the unreadable file is never replaced.
        m_writer.disable();
        qCInfo(lcMeravox).noquote() << QStringLiteral(
            "history.json is unreadable and could not be quarantined at %1 (%2) — "
            "saves disabled for this run")
                                           .arg(result.filePath, result.underlying);
        return {};
    }
    // Reached only for a value outside the enum.
    return {};
}

std::optional<QByteArray> HistoryStore::encode(const QList<TranscriptionEntry>& entries)
{
    return TranscriptionEntry::encodeList(entries);
}

QList<TranscriptionEntry> HistoryChanges::appliedTo(QList<TranscriptionEntry> list, qsizetype cap) const
{
    // An insert whose id the list already has is skipped, so merging the same changes twice adds
    // nothing. Example: list [B,A], inserts [C,B], deletions {A}: added is [C], the list becomes
    // [C,B,A] and then [C,B], is sorted newest first, and with cap 1 keeps only the newer of the
    // two.
    QSet<QUuid> present;
    for (const TranscriptionEntry& entry : std::as_const(list))
        present.insert(entry.id);
    QList<TranscriptionEntry> added;
    for (const TranscriptionEntry& entry : inserts)
        if (!present.contains(entry.id))
            added.append(entry);
    // New entries go in front, so among equal timestamps stable_sort keeps them ahead.
    list = added + list;
    list.removeIf([this](const TranscriptionEntry& entry) { return deletions.contains(entry.id); });
    // Entries of other processes interleave by time; equal times keep this process's order.
    std::stable_sort(list.begin(), list.end(),
        [](const TranscriptionEntry& a, const TranscriptionEntry& b) { return a.timestamp > b.timestamp; });
    // The cap cuts from the oldest end, after sorting.
    if (list.size() > cap)
        list.resize(cap);
    return list;
}

HistoryStore::MergeOutcome HistoryStore::merge(
    const QString& url, const HistoryChanges& changes, qsizetype cap, bool write)
{
    MergeOutcome outcome;
    QLockFile lock(lockPath(url));
    // Held only for a read and a write; one whose process died is taken over at once.
    lock.setStaleLockTime(std::chrono::seconds(30));
    // Waits up to 10000 ms. LockFailedError means another process kept the lock; any other error
    // is reported with the lock path. In both cases nothing is read or written and entries stays
    // unset.
    if (!lock.tryLock(10000)) {
        outcome.error = lock.error() == QLockFile::LockFailedError
            ? QStringLiteral("the history file stayed locked by another Meravox")
            : QStringLiteral("cannot lock %1").arg(lockPath(url));
        return outcome;
    }

    using HistoryPersistence::LoadResult;
    // The file is read inside the lock, so no other process can write between this read and the
    // write below.
    LoadResult current = HistoryPersistence::load(url, QDateTime::currentDateTimeUtc());
    if (current.kind == LoadResult::Case::unreadable) {
        outcome.error = current.underlying;
        return outcome;
    }
    // A file moved aside leaves an empty list, so the write below holds only this process's
    // inserts.
    if (current.kind == LoadResult::Case::recovered)
        qCInfo(lcMeravox).noquote() << "history.json failed to decode, moved aside to"
                                    << QFileInfo(current.backupPath).fileName();
    QList<TranscriptionEntry> merged = changes.appliedTo(std::move(current.entries), cap);
    // With write off, the caller still gets the merged list, but the file is left as it was.
    if (write) {
        const std::optional<QByteArray> bytes = encode(merged);
        if (!bytes) {
            outcome.error = QStringLiteral("an entry could not be encoded");
            return outcome;
        }
        QSaveFile file(url);
        // QSaveFile writes a temporary file and renames it on commit; a short write or a failed
        // commit leaves the old file, and cancelWriting drops the temporary.
        if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
            outcome.error = file.errorString();
            file.cancelWriting();
            return outcome;
        }
    }
    // entries is set only on success, with error left empty.
    outcome.entries = std::move(merged);
    return outcome;
}
