#pragma once

#include "app/history/TranscriptionEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Reads the history file, moving a damaged one aside so that it is never overwritten.
namespace HistoryPersistence {

struct LoadResult {
    enum class Case {
        ok, // read and decoded, or no file at all
        recovered, // could not be read or decoded; moved to backupPath
        unreadable, // could not be read or decoded, nor moved aside
    };
    Case kind = Case::ok;
    QList<TranscriptionEntry> entries; // ok
    QString backupPath; // recovered
    QString filePath; // unreadable
    QString underlying; // unreadable: why the move failed
};

// Where a damaged file goes: "history.json" at 2025-03-04 05:06:07 UTC becomes
// "history.corrupt-20250304-050607.json" in the same folder.
QString quarantinePath(const QString& filePath, const QDateTime& now);

LoadResult load(const QString& filePath, const QDateTime& now);

} // namespace HistoryPersistence
