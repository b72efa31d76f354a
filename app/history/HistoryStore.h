#pragma once

#include "history/SerialFileWriter.h"
#include "history/TranscriptionEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Owns the history file: loads it once at start-up and encodes the snapshots its writer saves.
class HistoryStore {
public:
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

private:
    QString m_url;
    SerialFileWriter m_writer;
};
