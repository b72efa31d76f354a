#pragma once

#include <QByteArray>

#include <span>

// 16-bit PCM, mono, 16 000 Hz RIFF/WAVE file image.
namespace WavEncoder {

QByteArray encode(std::span<const float> samples);

}
