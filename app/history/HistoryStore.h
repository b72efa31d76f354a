#pragma once

#include "app/history/SerialFileWriter.h"
#include "app/history/TranscriptionEntry.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// This process's changes not yet in the file: entries it recorded and ids it deleted.
struct HistoryChanges {
    QList<TranscriptionEntry> inserts; // newest first
    QSet<QUuid> deletions;

    bool isEmpty() const { return inserts.isEmpty() && deletions.isEmpty(); }
    // The list with the changes applied: inserts the list lacks join it, deleted ids leave it,
    // newest first, at most cap entries.
    QList<TranscriptionEntry> appliedTo(QList<TranscriptionEntry> list, qsizetype cap) const;
};

// Owns the history file: loads it at start-up and merges each process's changes into it. Several
// processes share the file (the application, `meravox transcribe` runs), so every save re-reads
// it under an inter-process lock and applies only this process's changes.
class HistoryStore {
public:
    struct MergeOutcome {
        std::optional<QList<TranscriptionEntry>> entries; // the file's list after the merge
        QString error; // why nothing was written; empty on success
    };

    explicit HistoryStore(const QString& url);

    // $XDG_DATA_HOME/meravox/history.json (the folder is created), or mvx_history.json in the
    // temporary folder when there is no data folder at all.
    static QString defaultURL();

    QString url() const { return m_url; }
    SerialFileWriter& writer() { return m_writer; }

    // The list to start with. A damaged file is moved aside and the history starts empty; a file
    // that can be neither read nor moved disables saving for this run so it is never overwritten.
    QList<TranscriptionEntry> load(const QDateTime& now = QDateTime::currentDateTimeUtc());

    static std::optional<QByteArray> encode(const QList<TranscriptionEntry>& entries);

    // Under the lock beside the file (url + ".lock"): reads the file, applies the changes and, when
    // write is set, writes the result atomically. Blocking: for the writer's thread.
    static MergeOutcome merge(const QString& url, const HistoryChanges& changes, qsizetype cap, bool write = true);
    static QString lockPath(const QString& url) { return url + QStringLiteral(".lock"); }

private:
    QString m_url;
    SerialFileWriter m_writer;
};
