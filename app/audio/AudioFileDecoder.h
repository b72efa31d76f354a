#pragma once

#include "app/audio/DecodeError.h"
#include "kit/core/Result.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <vector>

// Measures and decodes audio files to 16 kHz mono float. Ogg Opus (chosen by extension) goes
// through our own reader and libopus; everything else through FFmpeg.
namespace AudioFileDecoder {

constexpr double maximumSeconds = 3600.0;

// Both run their work on a worker thread and touch no shared state.
QCoro::Task<Result<double, DecodeError>> duration(QUrl url);
// At most maxSeconds (clamped to 0…3600) from the start of the file.
QCoro::Task<Result<std::vector<float>, DecodeError>> decode(QUrl url, double maxSeconds);

// The same work, blocking the calling thread: for workers and command-line tools.
Result<double, DecodeError> durationOfFile(const QString& path);
// Only regular files are opened; FFmpeg's work ends at a deadline that grows with the file size.
Result<std::vector<float>, DecodeError> decodeFile(const QString& path, double maxSeconds);
// decodeFile with the FFmpeg deadline given (decodeFile uses timeBudget of the file's size).
Result<std::vector<float>, DecodeError> decodeFileWithin(
    const QString& path, double maxSeconds, std::chrono::milliseconds budget);
std::chrono::milliseconds timeBudget(qint64 fileSize);

// Whether the file's extension (ogg, opus, oga in any case) selects the Ogg Opus path.
bool usesOggPath(const QString& path);

// Whether decodedSamples (16 kHz) is within 10 % of what packets totalling selectedSamples
// (48 kHz, pre-skip included) promise.
bool isPlausibleOggLength(qint64 decodedSamples, qint64 selectedSamples, int preSkip);

// Whether a final granule (48 kHz, pre-skip removed) agrees with the packets' own sample count.
bool isPlausibleGranule(qint64 fromGranule, qint64 fromPackets);

} // namespace AudioFileDecoder
