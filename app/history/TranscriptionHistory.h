#pragma once

#include "app/history/HistoryStore.h"
#include "app/history/TranscriptionEntry.h"

#include <QFuture>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QUuid>

#include <memory>
#include <optional>

class QFileSystemWatcher;
class QTimer;

// The history list, newest first, and the only place this process changes it. Every change is
// followed by a save, which merges this process's changes not yet saved into the file as other
// processes left it; saves run in order off the main thread. A change whose save failed is kept
// and goes with the next save. Entries other processes add appear here too (the file is watched).
// Main thread only.
class TranscriptionHistory : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxEntries = 1000;

    // Loads the file at once (see HistoryStore::load).
    explicit TranscriptionHistory(const QString& url = HistoryStore::defaultURL(), QObject* parent = nullptr);

    const QList<TranscriptionEntry>& transcriptions() const { return m_transcriptions; }
    HistoryStore& store() { return m_store; }

    // Blank text (white space and line breaks only) changes and saves nothing: std::nullopt.
    // Otherwise the new entry goes first, with the text as given; the oldest beyond the cap drop out.
    // sourceFileName is the file of the file job in progress, if any.
    std::optional<TranscriptionEntry> record(const QString& text, std::optional<TranscriptionEntry::Lane> lane,
        double durationSeconds, std::optional<QString> sourceFileName = std::nullopt);
    // Removes every entry with this id; saves even when there was none.
    void deleteEntry(const QUuid& id);
    void clearAll();

    // Finishes once every save queued so far has run.
    QFuture<void> saved() { return m_store.writer().flushed(); }
    // Why the last save failed (its changes wait for the next one); nothing after a good save.
    // Safe to read once saved() has finished.
    std::optional<QString> saveError() const;

    // Re-reads the file now (the watch does this on its own when another process writes it).
    void reload();

signals:
    void changed();
    // A save failed after the ones before it had succeeded; reason is the system's text.
    void saveFailed(const QString& reason);

private:
    struct Pending {
        mutable QMutex mutex;
        HistoryChanges changes;
        std::optional<QString> error;
    };

    void save();
    void queueMerge(bool write);
    void merged(const std::optional<QList<TranscriptionEntry>>& fileEntries, const QString& error);

    HistoryStore m_store;
    QList<TranscriptionEntry> m_transcriptions;
    std::shared_ptr<Pending> m_pending;
    bool m_failing = false;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_reloadTimer = nullptr;
};
