#pragma once

#include "kit/audio/AudioChunkPlanner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <span>
#include <vector>

// A chunk of samples as the body of its upload: Ogg Opus while the backend takes it, WAV
// otherwise. WAV is several times larger, so a WAV chunk longer than 50 s goes up in pieces.
namespace ChunkEncoding {

inline constexpr qsizetype wavChunkSamples = 800'000;
inline constexpr int opusBitRate = 24'000;
// The backend reads no more phrases than this; the rest of the dictionary stays home.
inline constexpr qsizetype maxPhrases = 500;

// The settings a body carries besides the audio.
struct Settings {
    QStringList languages;
    bool english = true;
    QStringList phrases;

    bool operator==(const Settings&) const = default;
};

struct Encoded {
    QByteArray body;
    bool opus = false;
    bool needsSplit = false; // WAV, and too long for one upload: no body
    // What it was made for: an encoding prepared ahead is used only if these still hold.
    bool triedOpus = false;
    Settings settings;
};

// Runs on a worker: encoding and base64 of a minute of audio take a while. Opus when tryOpus and
// the encoder manages; WAV otherwise.
Encoded encode(std::span<const float> samples, bool tryOpus, const Settings& settings, const QString& quality,
    bool applyCorrection);

// n = ⌈length ÷ 800 000⌉ contiguous pieces, the first (length mod n) one sample longer.
std::vector<AudioChunkPlanner::ChunkRange> splitForWav(AudioChunkPlanner::ChunkRange range);

} // namespace ChunkEncoding
