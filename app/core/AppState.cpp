#include "app/core/AppState.h"

#include "app/audio/AudioRecorder.h"
#include "app/core/EnglishFirst.h"
#include "app/core/FileJobQueue.h"
#include "app/core/LocalEnglishReadiness.h"
#include "app/core/QuotaModel.h"
#include "app/core/TranscriptDelivery.h"
#include "app/english/LocalEnglishTranscriber.h"
#include "app/history/TranscriptionHistory.h"
#include "app/platform/Platform.h"
#include "cloud/ContributionUploader.h"
#include "cloud/MonotonicClock.h"
#include "cloud/auth/AuthService.h"
#include "kit/audio/CaptureRate.h"
#include "kit/log/Log.h"
#include "kit/store/SettingsNotifier.h"
#include "kit/store/SharedStore.h"
#include "kit/text/LearnedCorrections.h"

#include <QCoroTimer>

#include <cmath>

namespace {

qint64 elapsedMs(double since)
{
    return std::llround((MonotonicClock::uptimeSeconds() - since) * 1000);
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The same words whichever engine heard nothing.
QString noSpeechMessage()
{
    return AppState::tr("Couldn't hear any speech.");
}

} // namespace

AppState::Cloud AppState::Cloud::proxyService()
{
    Cloud cloud;
    cloud.transcribe = [](std::vector<float> samples, bool applyCorrection) {
        return ProxyService::transcribe(std::move(samples), applyCorrection);
    };
    cloud.correct = [](QString text) { return ProxyService::correct(std::move(text)); };
    cloud.probeQuota = [] { return ProxyService::probeQuota(); };
    cloud.recordConsent
        = [](bool consent, QString source) { return ProxyService::recordConsent(consent, std::move(source)); };
    cloud.submitContribution
        = [](std::vector<float> samples, QString spoken, std::optional<QString> final, double duration) {
              return ContributionUploader::submit(std::move(samples), std::move(spoken), std::move(final), duration);
          };
    cloud.reportPerformance
        = [](ProxyService::PerformanceReport report) { return ProxyService::reportPerformance(std::move(report)); };
    return cloud;
}

AppState::AppState(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_platform(collaborators.platform)
    , m_recorder(std::move(collaborators.recorder))
    , m_history(std::move(collaborators.history))
    , m_cloud(std::move(collaborators.cloud))
{
    Q_ASSERT(m_platform != nullptr);
    if (!m_recorder)
        m_recorder = std::make_unique<AudioRecorder>();
    if (!m_history)
        m_history = std::make_unique<TranscriptionHistory>();
    connect(m_history.get(), &TranscriptionHistory::changed, this, &AppState::transcriptionsChanged);
    // Once per run of failures (the history keeps the entries and retries with the next save).
    connect(m_history.get(), &TranscriptionHistory::saveFailed, this, [this](const QString& reason) {
        setStatus(AppStatus::error(tr("Couldn't save your history: %1").arg(reason)));
    });

    m_quota = new QuotaModel(m_cloud.probeQuota, this);
    connect(m_quota, &QuotaModel::changed, this, &AppState::quotaChanged);
    m_english = new LocalEnglishReadiness(
        {collaborators.englishTranscriber, std::move(collaborators.relaunch), [this] { return isDictating(); },
            collaborators.observeWake, collaborators.englishProbeLimit, collaborators.englishStuckLimit},
        this);
    connect(m_english, &LocalEnglishReadiness::stateChanged, this, &AppState::localEnglishStateChanged);
    // Whether on-device English is wanted follows the language and the English-first choice.
    SettingsNotifier& settings = SettingsNotifier::instance();
    settings.watch(SharedStore::Key::languageMode, this, [this] { refreshLocalEnglishReadiness(); });
    settings.watch(SharedStore::Key::fastEnglishFirst, this, [this] { refreshLocalEnglishReadiness(); });
    // Each change of mind is reported once, whichever window made it; nobody waits for the report.
    settings.watch(SharedStore::Key::dataSharingConsent, this,
        [this, reported = SharedStore::value(SharedStore::Key::dataSharingConsent)](bool consent) mutable {
            if (consent == reported)
                return;
            reported = consent;
            m_cloud.recordConsent(consent, QStringLiteral("linux"));
        });
    m_fileJobs = new FileJobQueue(*this);
    connect(m_fileJobs, &FileJobQueue::fileJobFinished, this, &AppState::fileJobFinished);

    // The application to paste into when Meravox itself is in front.
    if (auto front = m_platform->windowTracker->frontmostApplication(); front && !isThisApplication(front))
        m_lastExternalApp = front;
    connect(m_platform->windowTracker.get(), &WindowTracker::applicationActivated, this,
        [this](const RunningApplication& application) {
            if (!isThisApplication(application))
                m_lastExternalApp = application;
        });

    // The quota belongs to the account: the current one now, every other one as it arrives.
    if (collaborators.accountService != nullptr) {
        connect(collaborators.accountService, &AuthService::accountChanged, this,
            &AppState::refreshQuotaAfterAccountChange);
        refreshQuotaAfterAccountChange();
        // A keyring write during a dictation could bring up the keyring's password prompt, which
        // takes the keyboard the transcript is about to be typed with: the session waits till idle.
        AuthService* account = collaborators.accountService;
        const auto holdKeyringWrites = [this, account] { account->setKeyringWritesHeld(isDictating()); };
        connect(this, &AppState::isRecordingChanged, account, holdKeyringWrites);
        connect(this, &AppState::statusChanged, account, holdKeyringWrites);
        connect(this, &QObject::destroyed, account, [account] { account->setKeyringWritesHeld(false); });
    }
}

AppState::~AppState()
{
    // Nothing may call back into a half-destroyed session.
    m_recorder->setOnInterrupted({});
    m_recorder->setOnLevel({});
    if (m_recorder->isCapturing())
        m_recorder->stop();
}

QList<TranscriptionEntry> AppState::transcriptions() const
{
    return m_history->transcriptions();
}

bool AppState::isThisApplication(const std::optional<RunningApplication>& application) const
{
    if (!application)
        return false;
    return m_platform->windowTracker->isThisApplication(*application);
}

// ---- published state ----

void AppState::setIsRecording(bool recording)
{
    if (m_isRecording == recording)
        return;
    m_isRecording = recording;
    emit isRecordingChanged();
}

void AppState::setStatus(AppStatus status)
{
    // Every assignment notifies: the pill reacts to each one, also to an equal status.
    m_status = std::move(status);
    emit statusChanged();
}

void AppState::setLastTranscript(const QString& text)
{
    if (m_lastTranscript == text)
        return;
    m_lastTranscript = text;
    emit lastTranscriptChanged();
}

void AppState::setLastDelivery(Delivery delivery)
{
    if (m_lastDelivery == delivery)
        return;
    m_lastDelivery = delivery;
    emit lastDeliveryChanged();
}

void AppState::setStoppedAtCeiling(std::optional<RecordingCeiling::Reason> reason)
{
    if (m_stoppedAtCeiling == reason)
        return;
    m_stoppedAtCeiling = reason;
    emit stoppedAtCeilingChanged();
}

void AppState::setFileJobActive(bool active)
{
    if (m_fileJobActive == active)
        return;
    m_fileJobActive = active;
    emit fileJobActiveChanged();
}

void AppState::setPendingFilePrompt(std::optional<FilePrompt> prompt)
{
    if (m_pendingFilePrompt == prompt)
        return;
    m_pendingFilePrompt = std::move(prompt);
    emit pendingFilePromptChanged();
}

void AppState::setShortcutNotice(std::optional<QString> notice)
{
    if (m_shortcutNotice == notice)
        return;
    m_shortcutNotice = std::move(notice);
    emit shortcutNoticeChanged();
}

void AppState::setFileNote(std::optional<QString> note)
{
    if (m_fileNote == note)
        return;
    m_fileNote = std::move(note);
    emit fileNoteChanged();
}

void AppState::setFileDropTargeted(std::optional<FileDropSource> source)
{
    if (m_fileDropTargeted == source)
        return;
    m_fileDropTargeted = source;
    emit fileDropTargetedChanged();
}

// ---- quota ----

std::optional<QString> AppState::quotaTier() const
{
    return m_quota->tier();
}

std::optional<qint64> AppState::quotaLimitSeconds() const
{
    return m_quota->limitSeconds();
}

std::optional<qint64> AppState::quotaRemainingSeconds() const
{
    return m_quota->remainingSeconds();
}

qint64 AppState::quotaCreditSeconds() const
{
    return m_quota->creditSeconds();
}

bool AppState::bestQualityAllowed() const
{
    return m_quota->bestQualityAllowed();
}

void AppState::reloadQuota()
{
    m_quota->reload();
}

std::optional<qint64> AppState::availableSeconds() const
{
    return m_quota->availableSeconds();
}

bool AppState::isOutOfQuota() const
{
    return m_quota->isOutOfQuota();
}

void AppState::refreshQuotaAfterAccountChange()
{
    m_quota->refresh();
}

QString AppState::userMessage(const ProxyError& error) const
{
    return m_quota->userMessage(error);
}

QString AppState::userMessage(const CloudError& error) const
{
    return m_quota->userMessage(error);
}

QString AppState::limitReachedMessage() const
{
    return m_quota->limitReachedMessage();
}

// ---- file jobs ----

bool AppState::acceptsFiles() const
{
    return m_fileJobs->acceptsFiles();
}

void AppState::transcribeFiles(const QList<QUrl>& urls, FileDropSource source)
{
    m_fileJobs->transcribeFiles(urls, source);
}

void AppState::answerFilePrompt(bool accept)
{
    m_fileJobs->answerFilePrompt(accept);
}

void AppState::filePromiseFailed(const QStringList& names)
{
    m_fileJobs->filePromiseFailed(names);
}

// ---- dictation ----

void AppState::toggle(bool insert)
{
    if (m_isRecording)
        stopAndTranscribe();
    else
        start(insert);
}

bool AppState::englishFirstPossible() const
{
    return SharedStore::dictationLanguage() == DictationLanguage::amharicEnglish
        && SharedStore::value(SharedStore::Key::fastEnglishFirst)
        && localEnglishState().kind == LocalEnglishState::Kind::ready;
}

bool AppState::isDictating() const
{
    return m_isRecording || m_status.kind == AppStatus::Kind::recording
        || m_status.kind == AppStatus::Kind::transcribing;
}

void AppState::start(bool insert)
{
    if (m_isRecording)
        return;
    if (m_status.kind == AppStatus::Kind::transcribing)
        return;
    if (m_fileJobActive)
        return;
    // Linux has no microphone permission outside sandboxes; a missing device is the recorder's error.
    m_insertOnFinish = insert;

    const auto front = m_platform->windowTracker->frontmostApplication();
    if (!insert)
        m_pasteTargetApp.reset();
    else if (isThisApplication(front))
        m_pasteTargetApp = m_lastExternalApp;
    else
        m_pasteTargetApp = front;

    setLastDelivery(Delivery::none);
    setStoppedAtCeiling(std::nullopt);
    const bool englishFirst = englishFirstPossible();
    reloadQuota();

    const auto allowance = RecordingCeiling::decide(
        SharedStore::dictationLanguage() != DictationLanguage::english, availableSeconds(), englishFirst);
    if (!allowance) {
        setStatus(AppStatus::error(limitReachedMessage()));
        return;
    }

    setLastTranscript(QString());
    setFileNote(std::nullopt);

    QPointer<AppState> self(this);
    m_recorder->setOnInterrupted([self] {
        if (self && self->m_isRecording)
            self->stopAndTranscribe();
    });
    if (auto started = m_recorder->start(); !started) {
        setStatus(AppStatus::error(started.error().description()));
        return;
    }
    setStatus(AppStatus::recording());
    setIsRecording(true);
    startCeilingTimer(allowance->reason, allowance->seconds);
    // The decoder loads while the user speaks, so the transcript waits no longer for it.
    if ((englishFirst || SharedStore::dictationLanguage() == DictationLanguage::english)
        && m_english->transcriberAvailable())
        m_english->transcriber().prepareForUse();
}

void AppState::stopAndTranscribe()
{
    if (!m_isRecording)
        return;
    const double stoppedAt = MonotonicClock::uptimeSeconds();
    cancelCeilingTimer();
    setIsRecording(false);
    setStatus(AppStatus::transcribing());
    m_recorder->setOnLevel({});
    std::vector<float> samples = m_recorder->stop();
    const double duration = double(samples.size()) / captureSampleRate;
    // Nobody awaits the transcription; it ends in idle or error on its own.
    transcribeAndDeliver(std::move(samples), m_insertOnFinish, true, true, duration, stoppedAt);
}

void AppState::discard()
{
    if (!m_isRecording)
        return;
    cancelCeilingTimer();
    setIsRecording(false);
    m_recorder->setOnLevel({});
    (void)m_recorder->stop();
    m_pasteTargetApp.reset();
    setStatus(AppStatus::idle());
    setLastDelivery(Delivery::none);
    setStoppedAtCeiling(std::nullopt);
    setLastTranscript(QString());
    setFileNote(std::nullopt);
}

// ---- ceiling timer ----

void AppState::startCeilingTimer(RecordingCeiling::Reason reason, double seconds)
{
    cancelCeilingTimer();
    m_armedCeiling = RecordingCeiling::Allowance {reason, seconds};
    runCeilingTimer(reason, seconds, m_ceilingGeneration);
}

void AppState::cancelCeilingTimer()
{
    // The sleep ends at once; the timer then sees a newer generation and does nothing.
    ++m_ceilingGeneration;
    m_armedCeiling.reset();
    if (m_ceilingTimer)
        m_ceilingTimer->start(0);
}

QCoro::Task<> AppState::runCeilingTimer(RecordingCeiling::Reason reason, double seconds, quint64 generation)
{
    QPointer<AppState> self(this);
    // QTimer runs on the monotonic clock.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(std::llround(seconds * 1000)));
    m_ceilingTimer = &timer;
    co_await timer;
    if (!self || self->m_ceilingGeneration != generation || !self->m_isRecording)
        co_return;
    self->m_armedCeiling.reset();
    self->setStoppedAtCeiling(reason);
    self->stopAndTranscribe();
}

// ---- transcription ----

void AppState::sendPerformanceReport(bool fromFile, const QString& mode, const QString& outcome, double duration,
    double stoppedAt, std::optional<qint64> transcribeMs, std::optional<qint64> correctMs,
    std::optional<qint64> deliveryMs)
{
    ProxyService::PerformanceReport report;
    report.flow = fromFile ? QStringLiteral("file") : QStringLiteral("app");
    report.mode = mode;
    report.outcome = outcome;
    report.audioSeconds = duration;
    report.totalMs = elapsedMs(stoppedAt);
    report.transcribeMs = transcribeMs;
    report.correctMs = correctMs;
    report.deliveryMs = deliveryMs;
    m_cloud.reportPerformance(std::move(report));
}

QCoro::Task<> AppState::deliverToUser(QString text, bool insert)
{
    QPointer<AppState> self(this);
    Platform& platform = *m_platform;
    if (insert) {
        const bool copiedOnly = co_await TranscriptDelivery::paste(platform, text, m_pasteTargetApp);
        if (!self)
            co_return;
        setLastDelivery(copiedOnly ? Delivery::copiedOnly : Delivery::pasted);
    } else {
        setLastDelivery(Delivery::shownInWindow);
    }
    if (SharedStore::autoCopy())
        TranscriptDelivery::copy(platform, text);
    // Idle only now: the pill reads the delivery when the status turns idle, and a paste takes a
    // moment (modifiers released, target raised), long enough to show "Ready" before "Pasted".
    setStatus(AppStatus::idle());
}

QCoro::Task<std::optional<QString>> AppState::transcribeAndDeliver(
    std::vector<float> samples, bool insert, bool contribute, bool allowEnglishFirst, double duration, double stoppedAt)
{
    if (samples.empty()) {
        setStatus(AppStatus::error(tr("No audio captured. Try again.")));
        co_return std::nullopt;
    }
    // The report's flow is fixed by what this transcription was when it began.
    const bool fromFile = pendingSourceFileName.has_value();
    if (SharedStore::dictationLanguage() == DictationLanguage::english)
        co_return co_await englishOnlyRoute(std::move(samples), insert, duration, stoppedAt, fromFile);
    if (allowEnglishFirst && englishFirstPossible()) {
        QPointer<AppState> self(this);
        auto delivered = co_await englishFirstAttempt(samples, insert, duration, stoppedAt, fromFile);
        if (!self)
            co_return std::nullopt;
        if (delivered)
            co_return delivered;
    }
    co_return co_await transcribeWithCloud(std::move(samples), insert, contribute, duration, stoppedAt, fromFile);
}

QCoro::Task<std::optional<QString>> AppState::transcribeWithCloud(
    std::vector<float> samples, bool insert, bool contribute, double duration, double stoppedAt, bool fromFile)
{
    QPointer<AppState> self(this);
    const auto report = [&](const QString& outcome, std::optional<qint64> transcribeMs = {},
                            std::optional<qint64> correctMs = {}, std::optional<qint64> deliveryMs = {}) {
        sendPerformanceReport(
            fromFile, QStringLiteral("cloud"), outcome, duration, stoppedAt, transcribeMs, correctMs, deliveryMs);
    };

    const double t1 = MonotonicClock::uptimeSeconds();
    // The samples stay here for the contribution; the client gets its own copy.
    auto transcribed = co_await m_cloud.transcribe(samples, false);
    if (!self)
        co_return std::nullopt;
    if (!transcribed) {
        const CloudError& error = transcribed.error();
        if (error.proxyError())
            reloadQuota();
        setStatus(AppStatus::error(userMessage(error)));
        report(QStringLiteral("error"));
        co_return std::nullopt;
    }
    const qint64 transcribeMs = elapsedMs(t1);
    const QString raw = *transcribed;
    if (isBlank(raw)) {
        setStatus(AppStatus::error(noSpeechMessage()));
        report(QStringLiteral("empty"), transcribeMs);
        co_return std::nullopt;
    }

    QString text = raw;
    std::optional<qint64> correctMs;
    if (SharedStore::value(SharedStore::Key::useCorrection)) {
        const double t2 = MonotonicClock::uptimeSeconds();
        text = co_await m_cloud.correct(raw);
        if (!self)
            co_return std::nullopt;
        correctMs = elapsedMs(t2);
    }

    const double t3 = MonotonicClock::uptimeSeconds();
    const QString final = LearnedCorrections::apply(text);
    setLastTranscript(final);
    reloadQuota();
    m_history->record(final, TranscriptionEntry::Lane::cloud, duration, pendingSourceFileName);
    if (contribute)
        m_cloud.submitContribution(std::move(samples), raw, final, duration);
    co_await deliverToUser(final, insert);
    if (!self)
        co_return final;
    report(QStringLiteral("ok"), transcribeMs, correctMs, elapsedMs(t3));
    co_return final;
}

void AppState::deleteHistoryEntry(const QUuid& id)
{
    m_history->deleteEntry(id);
}

void AppState::clearHistory()
{
    m_history->clearAll();
}

// ---- on-device English ----

AppState::LocalEnglishState AppState::localEnglishState() const
{
    return m_english->state();
}

void AppState::setLocalEnglishState(LocalEnglishState state)
{
    m_english->setState(std::move(state));
}

void AppState::refreshLocalEnglishReadiness()
{
    m_english->refresh();
}

QCoro::Task<bool> AppState::ensureLocalEnglish(std::function<void(double)> progress)
{
    return m_english->ensure(std::move(progress));
}

QString AppState::modelNotReadyMessage() const
{
    return m_english->modelNotReadyMessage();
}

QCoro::Task<std::optional<QString>> AppState::englishOnlyRoute(
    std::vector<float> samples, bool insert, double duration, double stoppedAt, bool fromFile)
{
    QPointer<AppState> self(this);
    std::optional<QString> delivered;
    const auto finish = [&]() {
        sendPerformanceReport(fromFile, QStringLiteral("on_device"),
            delivered ? QStringLiteral("ok") : QStringLiteral("error"), duration, stoppedAt);
    };

    if (!m_english->transcriberAvailable()) {
        setLocalEnglishState(LocalEnglishState::unsupported());
        setStatus(AppStatus::error(modelNotReadyMessage()));
        finish();
        co_return std::nullopt;
    }
    if (localEnglishState().kind != LocalEnglishState::Kind::ready) {
        const bool ready = co_await ensureLocalEnglish();
        if (!self)
            co_return std::nullopt;
        if (!ready) {
            setStatus(AppStatus::error(modelNotReadyMessage()));
            finish();
            co_return std::nullopt;
        }
    }
    setStatus(AppStatus::transcribing());
    auto attempt = co_await m_english->transcriber().transcribe(samples);
    if (!self)
        co_return std::nullopt;
    if (!attempt) {
        const QString firstError = attempt.error().description();
        bool recovered = false;
        const bool ready = co_await ensureLocalEnglish();
        if (!self)
            co_return std::nullopt;
        if (ready) {
            auto retry = co_await m_english->transcriber().transcribe(samples);
            if (!self)
                co_return std::nullopt;
            if (retry && !retry->text.isEmpty()) {
                attempt = std::move(retry);
                recovered = true;
            }
        }
        if (!recovered) {
            qCInfo(lcMeravox).noquote() << "on-device English transcription failed:" << firstError;
            setStatus(AppStatus::error(modelNotReadyMessage()));
            m_english->scheduleRetryRefresh();
            finish();
            co_return std::nullopt;
        }
    }
    if (attempt->text.isEmpty()) {
        setStatus(AppStatus::error(noSpeechMessage()));
    } else {
        delivered = co_await deliverOnDeviceText(attempt->text, insert, duration);
        if (!self)
            co_return delivered;
    }
    finish();
    co_return delivered;
}

QCoro::Task<std::optional<QString>> AppState::englishFirstAttempt(
    std::vector<float> samples, bool insert, double duration, double stoppedAt, bool fromFile)
{
    QPointer<AppState> self(this);
    if (!m_english->transcriberAvailable())
        co_return std::nullopt;
    auto attempt = co_await EnglishFirst::attempt(m_english->transcriber(), samples);
    if (!self)
        co_return std::nullopt;
    if (!attempt) {
        m_english->scheduleRetryRefresh();
        co_return std::nullopt;
    }
    if (!*attempt)
        co_return std::nullopt;
    const QString final = co_await deliverOnDeviceText((*attempt)->text, insert, duration);
    if (!self)
        co_return final;
    sendPerformanceReport(fromFile, QStringLiteral("on_device"), QStringLiteral("ok"), duration, stoppedAt);
    co_return final;
}

QCoro::Task<QString> AppState::deliverOnDeviceText(QString text, bool insert, double duration)
{
    const QString final = LearnedCorrections::apply(text);
    setLastTranscript(final);
    m_history->record(final, TranscriptionEntry::Lane::localEnglish, duration, pendingSourceFileName);
    co_await deliverToUser(final, insert);
    co_return final;
}
