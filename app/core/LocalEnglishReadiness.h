#pragma once

#include "app/core/LocalEnglishState.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class LocalEnglishTranscriber;

// Keeps on-device English ready when the dictation settings may use it: checks at launch, after
// a wake from sleep and every four hours, prepares the model, and relaunches the program when a
// recognizer that worked before is stuck or failing in this process (never for a missing or
// unusable model, which a new process would find just the same). Main thread only.
class LocalEnglishReadiness : public QObject {
    Q_OBJECT
    Q_PROPERTY(LocalEnglishState state READ state NOTIFY stateChanged)

public:
    static constexpr double healthCheckSeconds = 14'400;
    static constexpr double retryRefreshSeconds = 30;
    static constexpr double selfHealSpacingSeconds = 1'800;
    static constexpr double relaunchDelaySeconds = 1.5;

    struct Collaborators {
        // Not owned; outlives this object.
        LocalEnglishTranscriber* transcriber = nullptr;
        // Starts a copy of this program once this process has ended and then ends it; false when
        // the helper could not start. Nothing: the shell loop that execs our own executable.
        std::function<bool()> relaunch;
        // Whether a dictation is under way; a relaunch never interrupts one.
        std::function<bool()> dictating;
        // Whether to watch logind for the end of a suspend.
        bool observeWake = true;
        // How long the engine may take to answer the readiness probe, and how long a second probe
        // may then wait behind a late first one before the engine counts as stuck.
        std::chrono::milliseconds probeLimit = std::chrono::seconds(10);
        std::chrono::milliseconds stuckLimit = std::chrono::seconds(30);
    };

    explicit LocalEnglishReadiness(Collaborators collaborators, QObject* parent = nullptr);

    LocalEnglishState state() const { return m_state; }
    void setState(LocalEnglishState state);
    // False when this computer cannot run the recognizer at all.
    bool transcriberAvailable() const;
    LocalEnglishTranscriber& transcriber() const { return *m_transcriber; }

    // Prepares the model when the settings may use it (or it is installed already).
    void refresh();
    // Prepares the model and probes it; callers during a preparation join it.
    QCoro::Task<bool> ensure(std::function<void(double)> progress = {});
    // A refresh in retryRefreshSeconds, after a failed recognition.
    void scheduleRetryRefresh();
    // The user's text when English only cannot run.
    QString modelNotReadyMessage() const;

signals:
    void stateChanged();

private slots:
    void onPrepareForSleep(bool sleeping);

private:
    void installWakeObserver();
    QCoro::Task<bool> prepare(std::function<void(double)> progress);
    void selfHealRelaunch();

    LocalEnglishTranscriber* m_transcriber = nullptr;
    std::function<bool()> m_relaunch;
    std::function<bool()> m_dictating;
    std::chrono::milliseconds m_probeLimit;
    std::chrono::milliseconds m_stuckLimit;
    LocalEnglishState m_state;
    // The preparation in flight; later callers wait on it.
    std::optional<QFuture<bool>> m_prepare;
    QTimer m_healthTimer;
};
