#pragma once

#include "app/core/TranscriptionRequest.h"
#include "cloud/ProxyService.h"

#include <QString>

#include <optional>

// The backend's performance report of one transcription: the engine, how it ended, and how long
// each stage took; the total counts from the request's stop time.
namespace TranscriptionTiming {

// Milliseconds since `since`, in monotonic seconds.
qint64 elapsedMs(double since);

struct Stages {
    std::optional<qint64> transcribeMs;
    std::optional<qint64> correctMs;
    std::optional<qint64> deliveryMs;
};

ProxyService::PerformanceReport report(
    const TranscriptionRequest& request, const QString& mode, const QString& outcome, const Stages& stages = {});

} // namespace TranscriptionTiming
