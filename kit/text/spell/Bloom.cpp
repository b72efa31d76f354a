/*
 * Every query ends in containsUtf8(string_view), which hashes the word's bytes under two seeds and
 * tests k bit positions h1, h1+step, h1+2·step, … modulo m. add sets exactly those positions, so
 * both must see the same bytes and seeds. serialized and parse carry m, k and the bit array
 * through the header layout.
 */
#include "kit/text/spell/Bloom.h"

#include "kit/text/spell/Ethiopic.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

bool Bloom::contains(const QString& word) const
{
    return containsUtf8(word.toUtf8());
}

bool Bloom::containsUtf8(const QByteArray& utf8) const
{
    return containsUtf8(std::string_view(utf8.constData(), size_t(utf8.size())));
}

bool Bloom::containsScalars(std::u32string_view word) const
{
    // A scalar takes at most 4 UTF-8 bytes, so 64 scalars fit in the 256-byte buffer.
    constexpr size_t stackScalars = 64;
    // Long words and lone surrogates (which QString encodes its own way) take the string path.
    if (word.size() > stackScalars
        || std::any_of(word.begin(), word.end(), [](char32_t c) { return c >= 0xd800 && c <= 0xdfff; }))
        return contains(Ethiopic::fromScalars(word));
    char buffer[stackScalars * 4];
    size_t n = 0;
    for (char32_t c : word) {
        // This is standard UTF-8 by width. For example, U+1200 takes the three-byte branch: 0xE1,
        // 0x88, 0x80.
        if (c < 0x80) {
            buffer[n++] = char(c);
        } else if (c < 0x800) {
            buffer[n++] = char(0xc0 | (c >> 6));
            buffer[n++] = char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            buffer[n++] = char(0xe0 | (c >> 12));
            buffer[n++] = char(0x80 | ((c >> 6) & 0x3f));
            buffer[n++] = char(0x80 | (c & 0x3f));
        } else {
            buffer[n++] = char(0xf0 | (c >> 18));
            buffer[n++] = char(0x80 | ((c >> 12) & 0x3f));
            buffer[n++] = char(0x80 | ((c >> 6) & 0x3f));
            buffer[n++] = char(0x80 | (c & 0x3f));
        }
    }
    return containsUtf8(std::string_view(buffer, n));
}

bool Bloom::containsUtf8(std::string_view utf8) const
{
    std::uint64_t h1 = Ethiopic::byteHash(utf8.data(), utf8.size(), seed1);
    // The OR with 1 keeps step non-zero, so successive probes advance instead of all testing one
    // position.
    const std::uint64_t step = Ethiopic::byteHash(utf8.data(), utf8.size(), seed2) | 1;
    if (k == 0)
        return true;
    // Because p < m ≤ bits.size() * 8, the byte index p / 8 stays inside bits.
    if (m == 0 || std::uint64_t(bits.size()) * 8 < m)
        return false; // not a loaded filter: nothing can be probed
    const auto* data = reinterpret_cast<const unsigned char*>(bits.constData());
    for (std::uint32_t i = 0; i < k; ++i) {
        // Bits are read least significant first. For example, p = 13 tests byte 1 with mask 1 <<
        // 5.
        const std::uint64_t p = h1 % m;
        if ((data[p / 8] & (1u << (p % 8))) == 0)
            return false;
        // h1 wraps modulo 2^64, and add repeats the same sequence.
        h1 += step;
    }
    return true;
}

void Bloom::add(const QString& word)
{
    if (m == 0 || std::uint64_t(bits.size()) * 8 < m)
        return;
    const QByteArray utf8 = word.toUtf8();
    // The QByteArray overload hashes the same bytes as containsUtf8, so added words are found
    // later.
    std::uint64_t h1 = Ethiopic::byteHash(utf8, seed1);
    const std::uint64_t step = Ethiopic::byteHash(utf8, seed2) | 1;
    auto* data = reinterpret_cast<unsigned char*>(bits.data());
    for (std::uint32_t i = 0; i < k; ++i) {
        const std::uint64_t p = h1 % m;
        data[p / 8] |= static_cast<unsigned char>(1u << (p % 8));
        h1 += step;
    }
}

QByteArray Bloom::serialized() const
{
    QByteArray out(headerSize, '\0');
    std::memcpy(out.data(), magic, 8);
    // m goes at offset 8 and k at offset 16. Bytes 20–23 stay zero as the reserved field.
    qToLittleEndian<quint64>(m, out.data() + 8);
    qToLittleEndian<quint32>(k, out.data() + 16);
    out.append(bits);
    return out;
}

std::optional<Bloom> Bloom::parse(const QByteArray& file)
{
    // The extra byte requires at least one byte of bits after the header.
    if (file.size() < headerSize + 1 || std::memcmp(file.constData(), magic, 8) != 0)
        return {};
    Bloom bloom;
    bloom.m = qFromLittleEndian<quint64>(file.constData() + 8);
    bloom.k = qFromLittleEndian<quint32>(file.constData() + 16);
    // The number of bits the file actually holds. Rejecting m above it upholds the bound that
    // containsUtf8 relies on.
    const std::uint64_t available = std::uint64_t(file.size() - headerSize) * 8;
    // k = 0 would call every word attested; an absurd k makes each check run for a minute.
    if (bloom.m == 0 || bloom.m > available || bloom.k == 0 || bloom.k > maxHashCount)
        return {};
    // Any bits past m in the last byte are kept but never probed.
    bloom.bits = file.mid(headerSize);
    return bloom;
}
