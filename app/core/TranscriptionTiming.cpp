/*
 * Builds the backend performance report of one transcription from its request, engine mode,
 * outcome and optional stage times.
 */
#include "app/core/TranscriptionTiming.h"

#include "cloud/MonotonicClock.h"

#include <cmath>

namespace TranscriptionTiming {

qint64 elapsedMs(double since)
{
    // Example: since 100.0 with uptime 101.25 gives 1.25 s, which is 1250 ms.
    return std::llround((MonotonicClock::uptimeSeconds() - since) * 1000);
}

ProxyService::PerformanceReport report(
    const TranscriptionRequest& request, const QString& mode, const QString& outcome, const Stages& stages)
{
    ProxyService::PerformanceReport report;
    report.flow = request.fromFile() ? QStringLiteral("file") : QStringLiteral("app");
    report.mode = mode;
    report.outcome = outcome;
    report.audioSeconds = request.duration;
    // The total counts from when recording stopped or decoding ended, so it also covers time
    // outside the listed stages.
    report.totalMs = elapsedMs(request.stoppedAt);
    report.transcribeMs = stages.transcribeMs;
    report.correctMs = stages.correctMs;
    report.deliveryMs = stages.deliveryMs;
    return report;
}

} // namespace TranscriptionTiming
