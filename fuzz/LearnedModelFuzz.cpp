// The learned model's decoder on any bytes; a decoded model must survive its own encoding.
#include "kit/text/LearnedModelFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto model = LearnedModelFile::decode(bytes);
    if (!model)
        return 0;
    const auto again = LearnedModelFile::decode(LearnedModelFile::encode(*model));
    if (!again || again->pairs.size() != model->pairs.size())
        std::abort();
    return 0;
}
