/*
 * Keeps the transcripts of chunks already sent, keyed by a hash of the samples, their count and
 * every setting that shapes the text. A mutex guards each access, and once capacity is reached the
 * oldest entry is dropped.
 */
#include "ChunkTextCache.h"

#include <QHashFunctions>
#include <QRandomGenerator>

namespace {
size_t processSeed()
{
    // Drawn once per process, so content hashes are comparable only within one process.
    static const size_t seed = size_t(QRandomGenerator::system()->generate64());
    return seed;
}
} // namespace

qint64 ChunkTextCache::contentHash(std::span<const float> samples)
{
    return qint64(qHashBits(samples.data(), samples.size_bytes(), processSeed()));
}

quint64 ChunkTextCache::phrasesDigest(const QStringList& phrases)
{
    constexpr quint64 prime = 0x100000001b3ULL;
    quint64 h = 0xcbf29ce484222325ULL;
    for (const QString& phrase : phrases) {
        const QByteArray utf8 = phrase.toUtf8();
        for (const char c : utf8)
            h = (h ^ quint64(quint8(c))) * prime;
        // Each phrase is closed by the byte 0xff, which never occurs in UTF-8, so ["ab", "c"] and
        // ["a", "bc"] digest differently; phrase order also counts.
        h = (h ^ 0xffULL) * prime;
    }
    return h;
}

ChunkTextCache::Key ChunkTextCache::makeKey(std::span<const float> samples, const QString& quality,
    bool applyCorrection, const QStringList& languages, bool english, const QStringList& phrases)
{
    return Key {contentHash(samples), qsizetype(samples.size()), quality, applyCorrection, languages, english,
        phrasesDigest(phrases)};
}

size_t ChunkTextCache::KeyHash::operator()(const Key& key) const
{
    return qHashMulti(
        0, key.contentHash, key.count, key.quality, key.applyCorrection, key.languages, key.english, key.phrasesDigest);
}

std::optional<QString> ChunkTextCache::lookup(const Key& key) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_texts.find(key);
    if (it == m_texts.end())
        return std::nullopt;
    return it->second;
}

void ChunkTextCache::store(const Key& key, const QString& text)
{
    std::lock_guard guard(m_lock);
    // Replacing an existing key keeps its place in m_order, so eviction follows first insertion,
    // not recent use.
    const auto [it, inserted] = m_texts.insert_or_assign(key, text);
    if (!inserted)
        return;
    if (qsizetype(m_order.size()) >= capacity) {
        m_texts.erase(m_order.front());
        m_order.pop_front();
    }
    m_order.push_back(key);
}

qsizetype ChunkTextCache::size() const
{
    std::lock_guard guard(m_lock);
    return qsizetype(m_texts.size());
}

void ChunkTextCache::clear()
{
    std::lock_guard guard(m_lock);
    m_texts.clear();
    m_order.clear();
}
