/*
 * Helpers shared by the history tests. They resolve the program's own history path, write and read
 * fixture bytes, block on a save's future, and build entries and UTC moments. Tests write
 * fixtures, open histories on historyPath(), wait for the saves, then read the file back.
 */
#pragma once

#include "LogCapture.h"
#include "TestHome.h"
#include "app/history/HistoryStore.h"
#include "app/history/TranscriptionEntry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// The history file where the program keeps it; its folder exists.
inline QString historyPath()
{
    return HistoryStore::defaultURL();
}

inline void writeBytes(const QString& path, const QByteArray& data)
{
    // Creates the parent folders first. A failed open or a short write stops the run through
    // qFatal, so no test runs against a wrong fixture.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write fixture %s", qPrintable(path));
}

inline std::optional<QByteArray> readBytes(const QString& path)
{
    QFile file(path);
    // No value means the file could not be opened, for example because it is missing. This is kept
    // apart from an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

inline void wait(QFuture<void> future)
{
    future.waitForFinished();
}

inline TranscriptionEntry entryAt(const QString& text, const QDateTime& timestamp, double durationSeconds = 1,
    std::optional<TranscriptionEntry::Lane> lane = std::nullopt)
{
    TranscriptionEntry entry = TranscriptionEntry::make(text, durationSeconds, lane, std::nullopt, timestamp);
    return entry;
}

inline QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}
