/*
 * Builds an Ogg Opus file image in memory. assemble puts the identification header and the comment
 * header each on its own page, then packs the audio packets into data pages and gives the last
 * page its flag and a trimmed granule. Every page goes through appendPage, which sizes the page
 * from its packets' lacing values and writes the header with a zero checksum. It then fills in the
 * lacing values and the body, and finally checksums the finished page in place. The CRC table is
 * built once, on first use.
 */
#include "kit/audio/OggOpusWriter.h"

#include <QtEndian>

#include <algorithm>
#include <array>

namespace OggOpusWriter {

namespace {

constexpr int pageHeaderSize = 27;
constexpr int checksumOffset = 22;

// Table for a CRC that works most significant bit first: entry i is what remains of i, placed in
// the top byte, after eight steps of the polynomial.
const std::array<quint32, 256>& crcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
            t[i] = r;
        }
        return t;
    }();
    return table;
}

template <typename T> void put(QByteArray& bytes, qsizetype offset, T value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// Callers keep the lacing total at 255 or below, because the page header stores the segment count
// in a single byte.
void appendPage(QByteArray& out, std::span<const QByteArray> packets, qint64 granulePosition, quint8 headerType,
    quint32 serial, quint32 sequenceNumber)
{
    int segments = 0;
    qsizetype bodySize = 0;
    for (const QByteArray& packet : packets) {
        segments += lacingValues(packet.size());
        bodySize += packet.size();
    }
    Q_ASSERT(segments <= 255);

    const qsizetype pageStart = out.size();
    // The buffer grows once to the exact page size and the page is written in place. The 27-byte
    // header holds the capture pattern, version 0, the header type, the granule at 6, the serial
    // at 14, the sequence at 18, the checksum at 22 and the segment count at 26.
    out.resize(pageStart + pageHeaderSize + segments + bodySize);
    char* page = out.data() + pageStart;
    std::copy_n("OggS", 4, page);
    page[4] = 0;
    page[5] = char(headerType);
    qToLittleEndian(granulePosition, page + 6);
    qToLittleEndian(serial, page + 14);
    qToLittleEndian(sequenceNumber, page + 18);
    qToLittleEndian(quint32(0), page + checksumOffset);
    page[26] = char(quint8(segments));

    char* lacing = page + pageHeaderSize;
    char* body = lacing + segments;
    for (const QByteArray& packet : packets) {
        // A packet's length is split into runs of 255 and closed by one value under 255, so a
        // 510-byte packet takes 255, 255, 0. That closing value marks where the packet ends.
        for (qsizetype full = packet.size() / 255; full > 0; --full)
            *lacing++ = char(255);
        *lacing++ = char(quint8(packet.size() % 255));
        body = std::copy(packet.cbegin(), packet.cend(), body);
    }
    // The checksum covers the whole page while its own field is still zero, and then overwrites
    // that field.
    const quint32 crc = checksum(QByteArrayView(page, pageHeaderSize + segments + bodySize));
    qToLittleEndian(crc, page + checksumOffset);
}

} // namespace

QByteArray opusHead(int preSkip, quint32 inputSampleRate)
{
    // Offsets, all little-endian: version 1 at 8, one channel at 9, pre-skip at 10, input rate at
    // 12, output gain 0 at 16 and mapping family 0 at 18.
    QByteArray head(19, Qt::Uninitialized);
    std::copy_n("OpusHead", 8, head.data());
    head[8] = 1;
    head[9] = 1;
    put(head, 10, quint16(std::clamp(preSkip, 0, 65535)));
    put(head, 12, inputSampleRate);
    put(head, 16, quint16(0));
    head[18] = 0;
    return head;
}

QByteArray opusTags()
{
    // Vendor length 7 at offset 8, the vendor string at 12 to 18 and a comment count of 0 at 19,
    // for 23 bytes in all.
    QByteArray tags(23, Qt::Uninitialized);
    std::copy_n("OpusTags", 8, tags.data());
    put(tags, 8, quint32(7));
    std::copy_n("Meravox", 7, tags.data() + 12);
    put(tags, 19, quint32(0));
    return tags;
}

QByteArray page(std::span<const QByteArray> packets, qint64 granulePosition, quint8 headerType, quint32 serial,
    quint32 sequenceNumber)
{
    QByteArray out;
    appendPage(out, packets, granulePosition, headerType, serial, sequenceNumber);
    return out;
}

quint32 checksum(QByteArrayView bytes)
{
    const std::array<quint32, 256>& table = crcTable();
    quint32 crc = 0;
    for (const char byte : bytes)
        crc = (crc << 8) ^ table[((crc >> 24) ^ quint8(byte)) & 0xFF];
    return crc;
}

QByteArray assemble(std::span<const QByteArray> packets, const StreamParameters& parameters)
{
    QByteArray out;
    qsizetype payload = 0;
    for (const QByteArray& packet : packets)
        payload += packet.size();
    // Headers, pages at 27 + up to 255 lacing bytes per maxPacketsPerPage packets.
    const qsizetype pages = qsizetype(packets.size()) / std::max(1, parameters.maxPacketsPerPage) + 1;
    // 47 and 51 are the two header pages: 27 header bytes plus one lacing byte, plus the 19-byte
    // and the 23-byte header.
    out.reserve(47 + 51 + payload + pages * (pageHeaderSize + 255));

    const QByteArray head = opusHead(parameters.preSkip, parameters.inputSampleRate);
    appendPage(out, std::span(&head, 1), 0, firstPage, parameters.serial, 0);
    const QByteArray tags = opusTags();
    appendPage(out, std::span(&tags, 1), 0, middlePage, parameters.serial, 1);

    quint32 sequence = 2;
    size_t pageFirst = 0;
    int lacingSum = 0;
    for (size_t k = 0; k < packets.size(); ++k) {
        const int needed = lacingValues(packets[k].size());
        const size_t onPage = k - pageFirst;
        // A page is closed before packet k once it holds maxPacketsPerPage packets, or once k's
        // lacing values would push its total past 255. A page is never closed while empty, so each
        // packet lands on some page.
        if (onPage > 0 && (onPage >= size_t(parameters.maxPacketsPerPage) || lacingSum + needed >= 256)) {
            // A page's granule is the 48 kHz sample count at the end of its last packet. With 960
            // samples per packet and 50 packets per page, the first data page gets 48 000.
            appendPage(out, packets.subspan(pageFirst, onPage), qint64(k) * parameters.samplesPerPacket, middlePage,
                parameters.serial, sequence++);
            pageFirst = k;
            lacingSum = 0;
        }
        lacingSum += needed;
    }
    const qint64 total = qint64(packets.size()) * parameters.samplesPerPacket;
    // The end granule is trimmed to pre-skip plus input length, so the trailing padding is not
    // played. It never exceeds the samples actually encoded.
    const qint64 lastGranule = std::min(qint64(parameters.preSkip) + parameters.inputLength, total);
    appendPage(out, packets.subspan(pageFirst), lastGranule, lastPage, parameters.serial, sequence);
    return out;
}

} // namespace OggOpusWriter
