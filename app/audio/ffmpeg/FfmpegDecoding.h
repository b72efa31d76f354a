#pragma once

#include "app/audio/DecodeError.h"
#include "kit/core/Result.h"

#include <QString>

#include <chrono>
#include <vector>

// Audio files read through FFmpeg, to 16 kHz mono float. Built as a module of its own
// (meravox-ffmpeg.so) that FfmpegModule loads on first use: FFmpeg's libraries and the ~90 they
// pull in (video codecs, TLS, SVG) would otherwise be mapped and relocated at every launch, for
// the few runs that transcribe a file.
namespace FfmpegDecoding {

// The container's duration; FFmpeg's work ends at the deadline.
Result<double, DecodeError> duration(const QString& path, std::chrono::milliseconds budget);
// At most `seconds` (0…3600, clamped by the caller) from the start of the file.
Result<std::vector<float>, DecodeError> decode(const QString& path, double seconds, std::chrono::milliseconds budget);

// Raised whenever Functions changes, so a module left from another build is refused.
constexpr int version = 1;

struct Functions {
    int version;
    Result<double, DecodeError> (*duration)(const QString&, std::chrono::milliseconds);
    Result<std::vector<float>, DecodeError> (*decode)(const QString&, double, std::chrono::milliseconds);
};

} // namespace FfmpegDecoding

// The module's one exported symbol.
extern "C" const FfmpegDecoding::Functions* meravox_ffmpeg_functions();
