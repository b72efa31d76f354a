#pragma once

#include "ChunkEncoding.h"
#include "ChunkTextCache.h"
#include "CloudError.h"

#include "kit/audio/AudioChunkPlanner.h"
#include "kit/core/Result.h"
#include "kit/store/KitEnums.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

// One transcription's chunks on their way through the backend. A few lanes each take the next
// chunk as soon as their last one is answered, while the next round is encoded ahead; every chunk
// is looked up in the cache first and sent again once after a transient failure; once the backend
// refuses Ogg Opus, this chunk and every later one goes as WAV. Runs once; main thread only.
class ChunkPipeline {
public:
    using ChunkRange = AudioChunkPlanner::ChunkRange;
    using ChunkResult = Result<QString, CloudError>;

    // One upload's outcome; no result when the backend refused the Ogg Opus audio.
    struct Attempt {
        std::optional<ChunkResult> result;
        QString text; // the transcript, when result holds one
    };
    // Sends a chunk's body; isRetry marks the second attempt.
    using Sender = std::function<QCoro::Task<Attempt>(QByteArray body, bool opus, double timeoutSeconds, bool isRetry)>;
    // The settings a chunk is encoded with, read as the chunk starts.
    using SettingsSource = std::function<ChunkEncoding::Settings()>;

    // What a client keeps from one run to the next: the texts already paid for and whether the
    // backend refused Ogg Opus.
    struct Memory {
        ChunkTextCache cache;
        bool opusRefused = false;
    };

    // Fast quality keeps three chunks in flight, best two.
    static size_t lanesFor(MeravoxTranscriptionQuality quality);

    // memory outlives the run.
    ChunkPipeline(Memory& memory, Sender send, SettingsSource settings, MeravoxTranscriptionQuality quality,
        bool applyCorrection);

    // The texts of the ranges of samples: non-empty ones joined by single spaces in plan order. No
    // chunk starts after one has failed; then a daily-limit or capacity failure wins, or else the
    // failure of the earliest chunk. Every encoding it started has ended when it returns.
    QCoro::Task<ChunkResult> run(std::span<const float> samples, std::vector<ChunkRange> ranges);

private:
    using Prepared = std::optional<QFuture<ChunkEncoding::Encoded>>;

    bool willUseOpus() const;
    QCoro::Task<> runLane(std::span<const float> samples, double jobStart);
    // `encoded` runs once the chunk's own encoding is done, when the request is about to wait on
    // the network: the lane prepares the next round there, so it never competes with this one for
    // a core.
    QCoro::Task<ChunkResult> transcribeChunk(std::span<const float> samples, double jobStart,
        Prepared ahead = std::nullopt, std::function<void()> encoded = {});
    QCoro::Task<ChunkResult> transcribePieces(std::span<const float> samples, double jobStart);
    QCoro::Task<std::optional<ChunkResult>> encodeAndSend(
        std::span<const float> samples, double jobStart, Prepared ahead, std::function<void()> onEncoded);

    Memory& m_memory;
    Sender m_send;
    SettingsSource m_settings;
    QString m_quality;
    size_t m_lanes = 0;
    bool m_applyCorrection = false;

    std::vector<ChunkRange> m_ranges;
    std::vector<std::optional<ChunkResult>> m_results;
    // Encodings started while the lanes wait on the network, so that a lane that frees up can send
    // its next chunk at once. They never add a request in flight.
    std::vector<Prepared> m_prepared;
    size_t m_next = 0;
    bool m_failed = false;
};
