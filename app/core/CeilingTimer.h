#pragma once

#include "app/core/RecordingCeiling.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

// Stops a dictation at its ceiling: armed when the recording starts, cancelled when it ends any
// other way. Runs on the monotonic clock. Main thread only.
class CeilingTimer : public QObject {
    Q_OBJECT

public:
    explicit CeilingTimer(QObject* parent = nullptr);

    // Replaces any armed ceiling.
    void arm(RecordingCeiling::Allowance allowance);
    void cancel();
    // What the running timer will stop the recording at; nothing when none runs.
    std::optional<RecordingCeiling::Allowance> armed() const { return m_armed; }

signals:
    void reached(RecordingCeiling::Reason reason);

private:
    QCoro::Task<> run(RecordingCeiling::Allowance allowance, quint64 generation);

    // Bumped to cancel the running timer.
    quint64 m_generation = 0;
    // The running timer's sleep, woken early on cancellation.
    QPointer<QTimer> m_timer;
    std::optional<RecordingCeiling::Allowance> m_armed;
};
