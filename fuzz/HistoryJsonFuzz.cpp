// The history file's decoder on any bytes; whatever decodes must encode and decode back the same.
#include "app/history/TranscriptionEntry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto entries = TranscriptionEntry::decodeList(bytes);
    if (!entries)
        return 0;
    const auto encoded = TranscriptionEntry::encodeList(*entries);
    if (!encoded)
        return 0; // numbers JSON cannot hold are refused, not written
    const auto again = TranscriptionEntry::decodeList(*encoded);
    if (!again || again->size() != entries->size())
        std::abort();
    for (qsizetype i = 0; i < entries->size(); ++i)
        if ((*again)[i].id != (*entries)[i].id || (*again)[i].text != (*entries)[i].text)
            std::abort();
    return 0;
}
