#pragma once

#include "history/HistoryStore.h"
#include "history/TranscriptionEntry.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QUuid>

#include <optional>

// The history list, newest first, and the only place that changes it. Every change is followed
// by a save of the list as it stood right after the change; saves run in order off the main
// thread. Main thread only.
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

signals:
    void changed();

private:
    void save();

    HistoryStore m_store;
    QList<TranscriptionEntry> m_transcriptions;
};
