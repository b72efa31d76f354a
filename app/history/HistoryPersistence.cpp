/*
 * Loads the saved transcription history and sets aside a file that cannot be read or decoded. A
 * missing file gives an empty result. A decodable file gives its entries. Anything else is renamed
 * to a quarantine name beside it, or reported as unreadable with the system error when that rename
 * fails.
 */
#include "app/history/HistoryPersistence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cstdio>

namespace HistoryPersistence {

QString quarantinePath(const QString& filePath, const QDateTime& now)
{
    const QFileInfo info(filePath);
    const QString stamp = QLocale::c().toString(now.toUTC(), QStringLiteral("yyyyMMdd-HHmmss"));
    // completeBaseName keeps everything before the last dot, so history.json becomes
    // history.corrupt-<stamp>.json, and a name without a suffix gets no trailing dot.
    QString name = info.completeBaseName() + QStringLiteral(".corrupt-") + stamp;
    if (!info.suffix().isEmpty())
        name += QLatin1Char('.') + info.suffix();
    return info.dir().filePath(name);
}

namespace {

std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.readAll();
    // A read error partway through must not hand a truncated file to the decoder.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

void removeItem(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace

LoadResult load(const QString& filePath, const QDateTime& now)
{
    const QFileInfo info(filePath);
    if (!info.exists())
        return {};

    if (const std::optional<QByteArray> data = readAll(filePath)) {
        if (std::optional<QList<TranscriptionEntry>> entries = TranscriptionEntry::decodeList(*data)) {
            LoadResult result;
            result.entries = std::move(*entries);
            return result;
        }
    }

    const QString backup = quarantinePath(filePath, now);
    // Clears an item already at the quarantine name, such as one left by a load in the same
    // second, so it does not block the rename below.
    removeItem(backup);
    LoadResult result;
    // A plain rename: it moves files and folders alike and never copies half a file elsewhere.
    if (std::rename(QFile::encodeName(filePath).constData(), QFile::encodeName(backup).constData()) == 0) {
        result.kind = LoadResult::Case::recovered;
        result.backupPath = backup;
    } else {
        result.kind = LoadResult::Case::unreadable;
        result.underlying = qt_error_string(errno);
        result.filePath = filePath;
    }
    return result;
}

} // namespace HistoryPersistence
