/*
 * Builds the performance-event body from the platform name, the flow, mode, outcome, audio length
 * and total time, and each step time that was measured.
 */
#include "PerformanceReport.h"

#include "ProxyWire.h"

#include <QJsonObject>

#include <cmath>

QByteArray PerformanceReport::toJson() const
{
    if (!std::isfinite(audioSeconds))
        return {};
    QJsonObject body;
    body.insert(QStringLiteral("platform"), QLatin1String(ProxyWire::platform));
    body.insert(QStringLiteral("flow"), flow);
    body.insert(QStringLiteral("mode"), mode);
    body.insert(QStringLiteral("outcome"), outcome);
    body.insert(QStringLiteral("audio_seconds"), audioSeconds);
    body.insert(QStringLiteral("total_ms"), totalMs);
    // An unmeasured step is left out of the body entirely, not written as null or zero.
    if (transcribeMs)
        body.insert(QStringLiteral("transcribe_ms"), *transcribeMs);
    if (correctMs)
        body.insert(QStringLiteral("correct_ms"), *correctMs);
    if (deliveryMs)
        body.insert(QStringLiteral("delivery_ms"), *deliveryMs);
    return ProxyWire::compactJson(body);
}
