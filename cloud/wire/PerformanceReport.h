#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The body of `performance-event`: how long one dictation or file took, step by step.
struct PerformanceReport {
    QString flow;
    QString mode;
    QString outcome;
    double audioSeconds = 0;
    qint64 totalMs = 0;
    std::optional<qint64> transcribeMs;
    std::optional<qint64> correctMs;
    std::optional<qint64> deliveryMs;

    // Empty when audioSeconds is not finite: JSON cannot carry it, and the event goes without a body.
    QByteArray toJson() const;
};
