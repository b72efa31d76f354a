#pragma once

#include "kit/audio/EncodeError.h"
#include "kit/core/Result.h"

#include <QByteArray>

#include <span>

// 16 kHz mono samples to a complete Ogg Opus stream.
namespace OpusEncoder {

// Whether an encoder can be built; decided once per process.
bool isAvailable();

// bitRate in bit/s. Never returns a partial stream.
Result<QByteArray, EncodeError> encode(std::span<const float> samples, int bitRate);

} // namespace OpusEncoder
