// The Ogg Opus page walker on any bytes: it must stay within the input and keep packets within
// its limits, whatever the pages claim.
#include "kit/audio/OggOpusReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const qint64 limit : {qint64(0), qint64(48000), std::numeric_limits<qint64>::max()}) {
        const auto parsed = OggOpusReader::parse(bytes, limit);
        if (!parsed)
            continue;
        qint64 kept = 0;
        qint64 keptBytes = 0;
        for (const QByteArray& packet : parsed->packets) {
            const int samples = OggOpusReader::sampleCount(packet);
            if (samples <= 0)
                std::abort(); // sampleless packets are never kept
            kept += samples;
            keptBytes += packet.size();
        }
        if (keptBytes > qint64(size))
            std::abort();
        if (parsed->packetSamples < kept)
            std::abort();
    }
    return 0;
}
