/*
 * Walks Ogg pages of the first page's logical stream and rebuilds Opus packets from their lacing
 * segments. Packet 0 must be an OpusHead and sets the stream layout, packet 1 is skipped, and from
 * packet 2 on each packet's TOC adds to packetSamples. Audio packets are kept only while
 * collecting, which stops when kept samples, kept bytes or the kept count reach their limits.
 * Packets over the per-stream size cap are counted but not kept.
 */
#include "kit/audio/OggOpusReader.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

namespace OggOpusReader {

namespace {

constexpr qsizetype pageHeaderSize = 27;
// The longest valid Opus packet per elementary stream: 48 frames of 1 275 bytes (120 ms at 2.5 ms).
constexpr qsizetype longestStreamPacket = 48 * 1275 + 64;
// Kept bytes per 48 kHz sample and stream: 510 kbit/s is the codec's ceiling (about 1.33).
constexpr qint64 keptBytesPerSample = 2;
// Extra kept bytes allowed on top of the per-sample budget when the sample limit is finite.
constexpr qint64 keptByteSlack = 64 * 1024;
// The shortest Opus frame, 2.5 ms, in 48 kHz samples.
constexpr int shortestFrame = 120;

qint64 saturatingMultiply(qint64 a, qint64 b)
{
    if (a > 0 && b > 0 && a > std::numeric_limits<qint64>::max() / b)
        return std::numeric_limits<qint64>::max();
    return a * b;
}

bool startsWithCapture(QByteArrayView bytes, qsizetype at)
{
    return bytes.size() - at >= 4 && bytes.sliced(at, 4) == QByteArrayView("OggS");
}

} // namespace

Result<Stream, ReadError> parse(QByteArrayView bytes, qint64 packetSampleLimit)
{
    if (bytes.size() < pageHeaderSize || !startsWithCapture(bytes, 0))
        return ReadError {ReadError::Kind::notOgg};

    Stream stream;
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    const quint32 serial = qFromLittleEndian<quint32>(data + 14);
    QByteArray current;
    qint64 packetIndex = 0;
    qint64 collectedSamples = 0;
    qint64 keptBytes = 0;
    qint64 keptByteLimit = std::numeric_limits<qint64>::max();
    qsizetype packetByteLimit = longestStreamPacket;
    // Every kept packet holds at least one shortest frame, so the sample limit bounds the count.
    const qint64 keptCountLimit = packetSampleLimit / shortestFrame + 1;
    // A limit of zero or below keeps no audio packets, though their samples are still counted.
    bool collecting = packetSampleLimit > 0;
    bool oversized = false;

    qsizetype at = 0;
    while (bytes.size() - at >= pageHeaderSize && startsWithCapture(bytes, at)) {
        const qsizetype segments = data[at + 26];
        const qsizetype tableStart = at + pageHeaderSize;
        // A page whose segment table or body runs past the input ends the walk and keeps what was
        // gathered.
        if (bytes.size() - tableStart < segments)
            break;
        qsizetype bodySize = 0;
        for (qsizetype i = 0; i < segments; ++i)
            bodySize += data[tableStart + i];
        const qsizetype bodyStart = tableStart + segments;
        if (bytes.size() - bodyStart < bodySize)
            break;
        const qsizetype next = bodyStart + bodySize;

        if (qFromLittleEndian<quint32>(data + at + 14) != serial) {
            at = next;
            continue;
        }

        qsizetype offset = bodyStart;
        for (qsizetype i = 0; i < segments; ++i) {
            const qsizetype length = data[tableStart + i];
            // Packet 1 (comments) is only walked; of audio past the limit only the TOC bytes are read.
            const bool keep = packetIndex == 0 || (packetIndex >= 2 && collecting && !oversized);
            if (keep && current.size() + length > packetByteLimit) {
                // Longer than any valid packet: walked for its TOC only, never kept.
                oversized = true;
                current.truncate(2);
            } else if (keep)
                current.append(bytes.sliced(offset, length));
            else if (packetIndex >= 2 && current.size() < 2)
                current.append(bytes.sliced(offset, std::min<qsizetype>(length, 2 - current.size())));
            offset += length;
            // A 255-byte segment carries the packet on into the next segment, which may be on the
            // next page.
            if (length == 255)
                continue;
            if (packetIndex == 0) {
                if (current.size() < 19 || !current.startsWith("OpusHead"))
                    return ReadError {ReadError::Kind::notOpus};
                const int channels = quint8(current[9]);
                stream.channelCount = channels == 0 ? 1 : channels;
                stream.preSkip = qFromLittleEndian<quint16>(current.constData() + 10);
                stream.mappingFamily = quint8(current[18]);
                // The mapping table is read only when the header has one byte per channel after
                // it; otherwise those fields keep their initial values.
                if (stream.mappingFamily != 0 && current.size() >= 21 + channels) {
                    stream.streamCount = quint8(current[19]);
                    stream.coupledCount = quint8(current[20]);
                    stream.channelMapping = current.sliced(21, channels);
                }
                const qint64 streams = std::max(1, stream.streamCount);
                packetByteLimit = qsizetype(streams * longestStreamPacket);
                // Example: a limit of 48 000 with one stream allows 96 000 + 65 536 = 161 536 kept
                // bytes; an unlimited limit saturates and adds no slack.
                keptByteLimit = saturatingMultiply(saturatingMultiply(packetSampleLimit, keptBytesPerSample), streams)
                    + (packetSampleLimit == std::numeric_limits<qint64>::max() ? 0 : keptByteSlack);
            } else if (packetIndex >= 2 && !current.isEmpty()) {
                const int samples = sampleCount(current);
                stream.packetSamples += samples;
                // A packet of no samples (a code 3 packet counting 0 frames) is invalid and decodes to
                // nothing; keeping it would let tiny packets cost memory without counting toward the limit.
                if (keep && !oversized && samples > 0) {
                    collectedSamples += samples;
                    keptBytes += current.size();
                    stream.packets.push_back(std::move(current));
                    // Collection stops only after the packet that crosses a limit, so the kept
                    // totals may pass it by one packet.
                    if (collectedSamples >= packetSampleLimit || keptBytes >= keptByteLimit
                        || qint64(stream.packets.size()) >= keptCountLimit)
                        collecting = false;
                }
            }
            current = QByteArray();
            oversized = false;
            ++packetIndex;
        }
        // A granule of -1 marks a page on which no packet ends; each non-negative value overwrites
        // the last.
        const qint64 granule = qFromLittleEndian<qint64>(data + at + 6);
        if (granule >= 0)
            stream.finalGranule = granule;
        at = next;
    }

    // The input counts as truncated only when not even the header packet was finished; later
    // damage just stops the walk.
    if (packetIndex == 0)
        return ReadError {ReadError::Kind::truncated};
    return stream;
}

int sampleCount(QByteArrayView packet)
{
    if (packet.isEmpty())
        return 0;
    const int toc = quint8(packet[0]);
    const int configuration = toc >> 3;
    int frameSize = 0;
    // Configurations 0–11 are SILK at 10 to 60 ms, 12–15 hybrid at 10 or 20 ms, and 16–31 CELT at
    // 2.5 to 20 ms, all in 48 kHz samples.
    if (configuration < 12) {
        static constexpr int sizes[] = {480, 960, 1920, 2880};
        frameSize = sizes[configuration % 4];
    } else if (configuration < 16) {
        frameSize = configuration % 2 == 0 ? 480 : 960;
    } else {
        static constexpr int sizes[] = {120, 240, 480, 960};
        frameSize = sizes[configuration % 4];
    }
    int frames = 1;
    switch (toc & 3) {
    case 0:
        frames = 1;
        break;
    case 1:
    case 2:
        frames = 2;
        break;
    case 3:
        // Code 3 keeps the frame count in the low six bits of the second byte; a one-byte packet
        // counts as one frame.
        frames = packet.size() > 1 ? quint8(packet[1]) & 0x3F : 1;
        break;
    }
    return frameSize * frames;
}

} // namespace OggOpusReader
