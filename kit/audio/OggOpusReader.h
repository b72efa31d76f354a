#pragma once

#include "kit/core/Result.h"

#include <QByteArray>
#include <QByteArrayView>

#include <limits>
#include <vector>

// Parses an Ogg Opus file image into its audio packets.
namespace OggOpusReader {

struct ReadError {
    enum class Kind { notOgg, notOpus, truncated };
    Kind kind;
};

struct Stream {
    int channelCount = 1;
    int preSkip = 0; // 48 kHz samples
    std::vector<QByteArray> packets; // audio packets only; empty, sampleless and oversized ones dropped
    qint64 finalGranule = 0;
    qint64 packetSamples = 0; // 48 kHz samples of every audio packet walked, kept or not
    // Channel mapping (family 1 and up: surround and multistream files); empty for family 0.
    int mappingFamily = 0;
    int streamCount = 1;
    int coupledCount = 0;
    QByteArray channelMapping;
};

// Walks the pages of the first logical stream; stops quietly at the first damaged page.
// Packets stop being kept once their sample counts reach packetSampleLimit (the packet that
// reaches it is kept); the walk still goes on, counting samples and reading the final granule,
// so that a hostile file of countless tiny packets costs no memory beyond the limit. Kept packets
// are bounded by count and bytes as well, so packets of few or no samples cannot outgrow it either.
Result<Stream, ReadError> parse(QByteArrayView bytes, qint64 packetSampleLimit = std::numeric_limits<qint64>::max());

// 48 kHz samples the packet decodes to, from its TOC byte.
int sampleCount(QByteArrayView packet);

} // namespace OggOpusReader
