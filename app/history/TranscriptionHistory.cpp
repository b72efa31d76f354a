#include "history/TranscriptionHistory.h"

#include <cmath>

TranscriptionHistory::TranscriptionHistory(const QString& url, QObject* parent)
    : QObject(parent)
    , m_store(url)
    , m_transcriptions(m_store.load())
{
}

std::optional<TranscriptionEntry> TranscriptionHistory::record(const QString& text,
    std::optional<TranscriptionEntry::Lane> lane, double durationSeconds, std::optional<QString> sourceFileName)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // A duration JSON cannot hold would make every later save of the list fail.
    if (!std::isfinite(durationSeconds))
        durationSeconds = 0;
    TranscriptionEntry entry = TranscriptionEntry::make(text, durationSeconds, lane, std::move(sourceFileName));
    m_transcriptions.prepend(entry);
    if (m_transcriptions.size() > maxEntries)
        m_transcriptions.resize(maxEntries);
    save();
    emit changed();
    return entry;
}

void TranscriptionHistory::deleteEntry(const QUuid& id)
{
    m_transcriptions.removeIf([&id](const TranscriptionEntry& entry) { return entry.id == id; });
    save();
    emit changed();
}

void TranscriptionHistory::clearAll()
{
    m_transcriptions.clear();
    save();
    emit changed();
}

void TranscriptionHistory::save()
{
    m_store.writer().write([snapshot = m_transcriptions] { return HistoryStore::encode(snapshot); });
}
