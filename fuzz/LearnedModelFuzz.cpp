// The learned model's decoder on any bytes; a decoded model must survive its own encoding.
#include "kit/text/LearnedCorrections.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto model = LearnedCorrections::decode(bytes);
    if (!model)
        return 0;
    const auto again = LearnedCorrections::decode(LearnedCorrections::encode(*model));
    if (!again || again->pairs.size() != model->pairs.size())
        std::abort();
    return 0;
}
