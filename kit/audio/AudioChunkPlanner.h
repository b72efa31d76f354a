#pragma once

#include <QtGlobal>

#include <span>
#include <vector>

// Cuts a 16 kHz mono buffer into chunks for the cloud, preferring the middle of a pause.
namespace AudioChunkPlanner {

// Half-open range of sample indices.
struct ChunkRange {
    qsizetype start = 0;
    qsizetype end = 0;
    bool operator==(const ChunkRange&) const = default;
};

// Contiguous ranges from 0 to samples.size(); a short tail is merged into the previous range.
std::vector<ChunkRange> plan(std::span<const float> samples, qsizetype maxChunkSamples);

} // namespace AudioChunkPlanner
