#pragma once

#include "app/audio/DecodeError.h"
#include "kit/core/Result.h"

#include <QString>

#include <chrono>
#include <vector>

// FfmpegDecoding, loaded from its module the first time a file needs FFmpeg (any thread). When
// the module cannot be loaded the file is unreadable, and the reason is logged once.
namespace FfmpegModule {

Result<double, DecodeError> duration(const QString& path, std::chrono::milliseconds budget);
Result<std::vector<float>, DecodeError> decode(const QString& path, double seconds, std::chrono::milliseconds budget);

// Whether FFmpeg's libraries are in this process yet.
bool isLoaded();

} // namespace FfmpegModule
