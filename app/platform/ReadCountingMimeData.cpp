/*
 * Counts outside reads of clipboard content: retrieveData() bumps the shared count unless an
 * OwnRead scope is open, then returns the stored data. OwnRead raises the depth in its constructor
 * and lowers it in its destructor, so scopes nest.
 */
#include "app/platform/ReadCountingMimeData.h"

#include <utility>

ReadCountingMimeData::OwnRead::OwnRead(Reads& reads)
    : m_reads(reads)
{
    ++m_reads.ownReadDepth;
}

ReadCountingMimeData::OwnRead::~OwnRead()
{
    --m_reads.ownReadDepth;
}

ReadCountingMimeData::ReadCountingMimeData(std::shared_ptr<Reads> reads)
    : m_reads(std::move(reads))
{
}

QVariant ReadCountingMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (m_reads->ownReadDepth.load() == 0)
        ++m_reads->count;
    return QMimeData::retrieveData(mimeType, type);
}
