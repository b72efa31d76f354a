#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

// A Bloom filter of word forms, probed by double hashing of two seeded FNV-1a hashes of the
// word's UTF-8 bytes. The file form is "MVXBLOM1", m (u64 LE), k (u32 LE), 4 reserved bytes,
// then the bits, least significant bit of each byte first.
struct Bloom {
    std::uint64_t m = 0;
    std::uint32_t k = 0;
    QByteArray bits;

    static constexpr char magic[] = "MVXBLOM1";
    static constexpr qsizetype headerSize = 24;
    static constexpr std::uint64_t seed1 = 0xcbf29ce484222325ULL;
    static constexpr std::uint64_t seed2 = 0x55c5e55dfb685f30ULL;
    // Far above what any useful false-positive rate needs (about 30 for one in a billion).
    static constexpr std::uint32_t maxHashCount = 64;

    bool contains(const QString& word) const;
    bool containsUtf8(const QByteArray& utf8) const;
    bool containsUtf8(std::string_view utf8) const;
    // The same test on scalars, encoded on the stack: candidate checks build no string.
    bool containsScalars(std::u32string_view word) const;
    // Sets the k bits of a word. A filter whose bits do not hold m ≥ 1 bits is never probed:
    // it contains nothing (unless k = 0) and adding does nothing.
    void add(const QString& word);

    // The file bytes: header and bit array.
    QByteArray serialized() const;
    // Nothing when the bytes break the layout: too short, wrong magic, fewer than m bits,
    // m = 0, which cannot be probed, or k outside 1…maxHashCount.
    static std::optional<Bloom> parse(const QByteArray& file);
};
