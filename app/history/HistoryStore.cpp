#include "history/HistoryStore.h"

#include "history/HistoryPersistence.h"
#include "log/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

HistoryStore::HistoryStore(const QString& url)
    : m_url(url)
    , m_writer(url, QThread::LowPriority)
{
}

QString HistoryStore::defaultURL()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return QDir(QDir::tempPath()).filePath(QStringLiteral("mvx_history.json"));
    const QString folder = base + QStringLiteral("/meravox");
    std::error_code error;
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
        qCInfo(lcMeravox).noquote() << "history.json failed to decode, moved aside to"
                                    << QFileInfo(result.backupPath).fileName();
        return {};
    case LoadResult::Case::unreadable:
        m_writer.disable();
        qCInfo(lcMeravox).noquote() << QStringLiteral(
            "history.json is unreadable and could not be quarantined at %1 (%2) — "
            "saves disabled for this run")
                                           .arg(result.filePath, result.underlying);
        return {};
    }
    return {};
}

std::optional<QByteArray> HistoryStore::encode(const QList<TranscriptionEntry>& entries)
{
    return TranscriptionEntry::encodeList(entries);
}
