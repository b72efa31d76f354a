/*
 * Keeps attested forms as a sorted array of 32-bit fingerprints with a parallel array of weights,
 * where m_weights[i] belongs to m_fingerprints[i]. Tables are built from loose entries by sorting
 * and merging them, or by parsing file bytes whose fingerprints must already be strictly
 * ascending. serialized writes the same layout that parse reads. weight turns a scalar hash into a
 * fingerprint and finds it by binary search.
 */
#include "kit/text/spell/AttestedForms.h"

#include "kit/text/spell/Ethiopic.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

// Shifting the high bits down before the multiply mixes them in, and the top 32 bits of the
// product are kept. Stored files hold only these fingerprints, so writers and lookups must use
// this same function.
std::uint32_t AttestedForms::fingerprint(std::uint64_t scalarHash)
{
    // FNV's high bits are weakly mixed for short inputs; one multiply spreads every bit upwards.
    return std::uint32_t((scalarHash ^ (scalarHash >> 31)) * 0x9e3779b97f4a7c15ULL >> 32);
}

std::uint32_t AttestedForms::fingerprint(std::u32string_view word)
{
    return fingerprint(Ethiopic::scalarHash(word));
}

AttestedForms AttestedForms::fromEntries(std::vector<std::pair<std::uint32_t, std::uint8_t>> entries)
{
    // Sorting pairs puts equal fingerprints next to each other, and the loop keeps the largest
    // weight for each. For example, {(5,3),(2,1),(5,9)} gives fingerprints {2,5} and weights
    // {1,9}.
    std::sort(entries.begin(), entries.end());
    AttestedForms forms;
    for (const auto& [print, weight] : entries) {
        if (!forms.m_fingerprints.empty() && forms.m_fingerprints.back() == print) {
            forms.m_weights.back() = std::max(forms.m_weights.back(), weight);
            continue;
        }
        forms.m_fingerprints.push_back(print);
        forms.m_weights.push_back(weight);
    }
    return forms;
}

std::optional<AttestedForms> AttestedForms::parse(const QByteArray& file)
{
    // The 24-byte header is the magic, the count and 8 reserved bytes; the reserved bytes are not
    // checked.
    if (file.size() < headerSize || std::memcmp(file.constData(), magic, 8) != 0)
        return std::nullopt;
    const std::uint64_t count = qFromLittleEndian<quint64>(file.constData() + 8);
    // Checking count against the file size first keeps count * 5 from overflowing. A count of 3
    // needs exactly 24 + 15 = 39 bytes.
    if (count > std::uint64_t(file.size()) || std::uint64_t(file.size() - headerSize) != count * 5)
        return std::nullopt;
    AttestedForms forms;
    forms.m_fingerprints.resize(size_t(count));
    const char* prints = file.constData() + headerSize;
    for (size_t i = 0; i < count; ++i) {
        forms.m_fingerprints[i] = qFromLittleEndian<quint32>(prints + 4 * i);
        // Equal neighbours are rejected as well, so parsed tables have distinct fingerprints, just
        // as fromEntries produces.
        if (i > 0 && forms.m_fingerprints[i] <= forms.m_fingerprints[i - 1])
            return std::nullopt; // the lookup relies on strict order
    }
    // The weights start right after count four-byte fingerprints.
    const auto* weights = reinterpret_cast<const std::uint8_t*>(prints + 4 * count);
    forms.m_weights.assign(weights, weights + count);
    return forms;
}

QByteArray AttestedForms::serialized() const
{
    QByteArray out(headerSize, '\0');
    std::memcpy(out.data(), magic, 8);
    qToLittleEndian<quint64>(quint64(m_fingerprints.size()), out.data() + 8);
    out.reserve(headerSize + qsizetype(m_fingerprints.size()) * 5);
    char word[4];
    for (std::uint32_t print : m_fingerprints) {
        qToLittleEndian<quint32>(print, word);
        out.append(word, 4);
    }
    // Weights are raw bytes in index order, matching the block that parse copies.
    out.append(reinterpret_cast<const char*>(m_weights.data()), qsizetype(m_weights.size()));
    return out;
}

std::optional<std::uint8_t> AttestedForms::weight(std::uint64_t scalarHash) const
{
    const std::uint32_t print = fingerprint(scalarHash);
    // A hit requires an exact match at the lower bound; any other fingerprint means the form is
    // not attested.
    const auto it = std::lower_bound(m_fingerprints.begin(), m_fingerprints.end(), print);
    if (it == m_fingerprints.end() || *it != print)
        return std::nullopt;
    return m_weights[size_t(it - m_fingerprints.begin())];
}
