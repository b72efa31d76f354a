/*
 * Keeps the in-memory history list and records each change as a pending insert or deletion in a
 * mutex-guarded Pending block shared by pointer with the background jobs. Every change or reload
 * queues a merge job on the store's writer, which merges the pending changes into the file off the
 * main thread and drops only the changes it wrote. The outcome returns to the main thread through
 * merged(), which rebuilds the shown list from the file plus changes still waiting. Directory
 * events restart a single-shot timer, so a burst of them gives one reload.
 */
#include "app/history/TranscriptionHistory.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <cmath>

// The file is read synchronously here, before the watch starts, so the first list is ready when
// the constructor returns.
TranscriptionHistory::TranscriptionHistory(const QString& url, QObject* parent)
    : QObject(parent)
    , m_store(url)
    , m_transcriptions(m_store.load())
    , m_pending(std::make_shared<Pending>())
{
    // The folder is watched, not the file: every save replaces the file with a new one.
    m_watcher = new QFileSystemWatcher(this);
    // Each directory event restarts this timer, so five events 50 ms apart lead to one reload 200
    // ms after the last.
    m_reloadTimer = new QTimer(this);
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(200);
    connect(m_reloadTimer, &QTimer::timeout, this, &TranscriptionHistory::reload);
    const QString folder = QFileInfo(url).absolutePath();
    // When the folder does not exist yet, no path is watched.
    if (QFileInfo(folder).isDir())
        m_watcher->addPath(folder);
    // qOverload<> picks start() without an interval, so the 200 ms set above stays in force.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_reloadTimer, qOverload<>(&QTimer::start));
}

std::optional<TranscriptionEntry> TranscriptionHistory::record(const QString& text,
    std::optional<TranscriptionEntry::Lane> lane, double durationSeconds, std::optional<QString> sourceFileName)
{
    // trimmed() strips spaces, tabs and line breaks, so "  \n" counts as blank and nothing is
    // recorded.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // A duration JSON cannot hold would make every later save of the list fail.
    if (!std::isfinite(durationSeconds))
        durationSeconds = 0;
    TranscriptionEntry entry = TranscriptionEntry::make(text, durationSeconds, lane, std::move(sourceFileName));
    // With 1000 entries already, the prepend makes 1001 and resize drops the last, which is the
    // oldest.
    m_transcriptions.prepend(entry);
    if (m_transcriptions.size() > maxEntries)
        m_transcriptions.resize(maxEntries);
    {
        QMutexLocker guard(&m_pending->mutex);
        // Inserts wait newest first, in the same order as the list.
        m_pending->changes.inserts.prepend(entry);
    }
    save();
    emit changed();
    return entry;
}

// The id is queued for deletion even when this list lacks it, so the merge can still remove it
// from the file.
void TranscriptionHistory::deleteEntry(const QUuid& id)
{
    m_transcriptions.removeIf([&id](const TranscriptionEntry& entry) { return entry.id == id; });
    {
        QMutexLocker guard(&m_pending->mutex);
        m_pending->changes.deletions.insert(id);
    }
    save();
    emit changed();
}

void TranscriptionHistory::clearAll()
{
    // What this process shows goes; entries another process adds meanwhile stay.
    {
        QMutexLocker guard(&m_pending->mutex);
        // Pending inserts are marked as well, including any the cap cut from the shown list, so
        // they are not written later.
        for (const TranscriptionEntry& entry : std::as_const(m_transcriptions))
            m_pending->changes.deletions.insert(entry.id);
        for (const TranscriptionEntry& entry : std::as_const(m_pending->changes.inserts))
            m_pending->changes.deletions.insert(entry.id);
    }
    m_transcriptions.clear();
    save();
    emit changed();
}

std::optional<QString> TranscriptionHistory::saveError() const
{
    QMutexLocker guard(&m_pending->mutex);
    return m_pending->error;
}

// Saving always writes.
void TranscriptionHistory::save()
{
    queueMerge(true);
}

// Reloading writes only when changes are waiting.
void TranscriptionHistory::reload()
{
    queueMerge(false);
}

void TranscriptionHistory::queueMerge(bool write)
{
    // The job takes the changes pending when it runs, and drops them only once they are on disk.
    m_store.writer().run([this, url = m_store.url(), pending = m_pending, write] {
        // A copy is taken under the lock; changes made while the merge runs stay pending for a
        // later job.
        HistoryChanges taken;
        {
            QMutexLocker guard(&pending->mutex);
            taken = pending->changes;
        }
        // A reload while changes wait saves them as well.
        HistoryStore::MergeOutcome outcome = HistoryStore::merge(url, taken, maxEntries, write || !taken.isEmpty());
        {
            QMutexLocker guard(&pending->mutex);
            // After a good merge, only the taken inserts (matched by id) and the taken deletions
            // leave the queue; after a failed one, everything stays queued and the error is kept.
            if (outcome.error.isEmpty()) {
                QSet<QUuid> saved;
                for (const TranscriptionEntry& entry : std::as_const(taken.inserts))
                    saved.insert(entry.id);
                pending->changes.inserts.removeIf(
                    [&saved](const TranscriptionEntry& entry) { return saved.contains(entry.id); });
                pending->changes.deletions.subtract(taken.deletions);
                pending->error.reset();
            } else {
                pending->error = outcome.error;
            }
        }
        // Runs on the main thread; the writer (a member) drains its jobs before this object goes.
        QMetaObject::invokeMethod(
            this, [this, entries = std::move(outcome.entries), error = outcome.error] { merged(entries, error); },
            Qt::QueuedConnection);
    });
}

// saveFailed fires once per run of failures; the next good merge clears m_failing, so a later
// failure signals again.
void TranscriptionHistory::merged(const std::optional<QList<TranscriptionEntry>>& fileEntries, const QString& error)
{
    if (!error.isEmpty()) {
        if (!m_failing)
            emit saveFailed(error);
        m_failing = true;
        return;
    }
    m_failing = false;
    // With no entries, the shown list is left as it is.
    if (!fileEntries)
        return;
    HistoryChanges waiting;
    {
        QMutexLocker guard(&m_pending->mutex);
        // Changes queued after the job took its copy are not in the file yet, so they are laid
        // over the file's entries to keep fresh edits on screen.
        waiting = m_pending->changes;
    }
    QList<TranscriptionEntry> shown = waiting.appliedTo(*fileEntries, maxEntries);
    auto ids = [](const QList<TranscriptionEntry>& list) {
        QList<QUuid> out;
        out.reserve(list.size());
        for (const TranscriptionEntry& entry : list)
            out.append(entry.id);
        return out;
    };
    // Only ids and their order are compared; when they match, the list is kept and no signal goes
    // out.
    if (ids(shown) == ids(m_transcriptions))
        return;
    m_transcriptions = std::move(shown);
    emit changed();
}
