/*
 * Splits an Ogg byte stream into pages so tests can check each field of what a writer produced.
 * split reads pages back to back: a 27-byte header, a lacing table of one byte per segment, then
 * the body. It stops at the first position that lacks a full header or the "OggS" pattern. Packets
 * are rebuilt from the lacing values, where any value under 255 ends a packet.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>

#include <vector>

// An independent page walker for checking written streams field by field.
namespace OggTestPages {

// raw holds the whole page, header included. packets holds only packets that end on this page,
// because a trailing run of 255 lacing values is dropped when the page ends.
struct Page {
    QByteArray raw;
    quint8 version = 0;
    quint8 headerType = 0;
    qint64 granule = 0;
    quint32 serial = 0;
    quint32 sequence = 0;
    quint32 checksum = 0;
    std::vector<int> lacing;
    std::vector<QByteArray> packets; // whole packets only (the writer never continues one)
};

inline std::vector<Page> split(const QByteArray& stream)
{
    std::vector<Page> pages;
    qsizetype at = 0;
    while (at + 27 <= stream.size() && stream.mid(at, 4) == "OggS") {
        Page page;
        // Header offsets: version at 4, header type at 5, granule at 6, serial at 14, sequence at
        // 18, checksum at 22, segment count at 26, lacing table from 27.
        const char* h = stream.constData() + at;
        page.version = quint8(h[4]);
        page.headerType = quint8(h[5]);
        page.granule = qFromLittleEndian<qint64>(h + 6);
        page.serial = qFromLittleEndian<quint32>(h + 14);
        page.sequence = qFromLittleEndian<quint32>(h + 18);
        page.checksum = qFromLittleEndian<quint32>(h + 22);
        const int segments = quint8(h[26]);
        qsizetype body = 0;
        for (int i = 0; i < segments; ++i) {
            page.lacing.push_back(quint8(h[27 + i]));
            body += page.lacing.back();
        }
        qsizetype offset = at + 27 + segments;
        QByteArray packet;
        for (const int value : page.lacing) {
            packet.append(stream.mid(offset, value));
            offset += value;
            // A value of 255 means the packet goes on into the next segment, so lacing values 255
            // and 45 give one 300-byte packet.
            if (value < 255) {
                page.packets.push_back(packet);
                packet.clear();
            }
        }
        // The page length is header plus lacing table plus body, e.g. 27 + 1 + 19 = 47 for a page
        // with one 19-byte segment.
        const qsizetype size = 27 + segments + body;
        page.raw = stream.mid(at, size);
        pages.push_back(page);
        at += size;
    }
    return pages;
}

} // namespace OggTestPages
