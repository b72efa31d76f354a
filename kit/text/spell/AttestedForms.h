#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// The attested word forms that may be proposed as corrections, each with a small frequency proxy
// (0–255). The Bloom filter answers "is this a word?"; this table answers "which word, and how
// common?" for the few candidates the filter lets through, so a filter false positive is never
// proposed. Forms are kept as 32-bit fingerprints of their scalar hash, sorted.
// File form: "MVXFORM1", count (u64 LE), 8 reserved bytes, count fingerprints (u32 LE,
// ascending, distinct), then count weights (u8).
class AttestedForms {
public:
    static constexpr char magic[] = "MVXFORM1";
    static constexpr qsizetype headerSize = 24;

    static std::uint32_t fingerprint(std::uint64_t scalarHash);
    static std::uint32_t fingerprint(std::u32string_view word);

    // Entries are fingerprint and weight; on a repeated fingerprint the largest weight is kept.
    static AttestedForms fromEntries(std::vector<std::pair<std::uint32_t, std::uint8_t>> entries);
    // Nothing when the bytes break the layout (size, magic, order).
    static std::optional<AttestedForms> parse(const QByteArray& file);
    QByteArray serialized() const;

    std::optional<std::uint8_t> weight(std::uint64_t scalarHash) const;
    std::size_t size() const { return m_fingerprints.size(); }

private:
    std::vector<std::uint32_t> m_fingerprints;
    std::vector<std::uint8_t> m_weights;
};
