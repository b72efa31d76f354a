#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>

// Texts the backend returned for chunks of audio to one client in this process run, so the same
// audio with the same settings is never uploaded (or charged) twice. Memory only; keys mean nothing across runs.
class ChunkTextCache {
public:
    struct Key {
        qint64 contentHash = 0;
        qsizetype count = 0;
        QString quality;
        bool applyCorrection = false;
        QStringList languages;
        bool english = false;
        quint64 phrasesDigest = 0;

        bool operator==(const Key&) const = default;
    };

    static constexpr qsizetype capacity = 32;

    static Key makeKey(std::span<const float> samples, const QString& quality, bool applyCorrection,
        const QStringList& languages, bool english, const QStringList& phrases);
    // Keyed by a per-process random seed, so hashes cannot be precomputed or compared across runs.
    static qint64 contentHash(std::span<const float> samples);
    // 64-bit FNV-1a over the UTF-8 phrases, each followed by a 0xff separator.
    static quint64 phrasesDigest(const QStringList& phrases);

    std::optional<QString> lookup(const Key& key) const;
    // The oldest stored key goes first once the cache is full; a hit does not refresh it.
    void store(const Key& key, const QString& text);
    qsizetype size() const;
    void clear();

private:
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };

    mutable std::mutex m_lock;
    std::unordered_map<Key, QString, KeyHash> m_texts;
    std::deque<Key> m_order;
};
