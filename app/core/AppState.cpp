/*
 * Runs one dictation from the shortcut to the delivered text. start() records through the Recorder
 * once RecordingCeiling and the quota allow it, and arms a CeilingTimer. stopAndTranscribe() then
 * hands the samples to transcribeAndDeliver, whether it is called by the user, by the ceiling or
 * by a recorder interruption. That coroutine picks one of three routes: on-device English only, an
 * on-device English-first attempt that falls back to the cloud, or the cloud alone. Each route
 * records history, applies learned corrections and pastes or shows the text through deliverToUser.
 * Published fields change through publish(), which signals only on a real change; setStatus
 * signals on every call.
 */
#include "app/core/AppState.h"

#include "app/audio/AudioRecorder.h"
#include "app/core/CeilingTimer.h"
#include "app/core/FileJobQueue.h"
#include "app/core/LocalEnglishReadiness.h"
#include "app/core/LocalEnglishRoute.h"
#include "app/core/QuotaModel.h"
#include "app/core/TranscriptDelivery.h"
#include "app/core/TranscriptionTiming.h"
#include "app/english/LocalEnglishTranscriber.h"
#include "app/history/TranscriptionHistory.h"
#include "app/platform/Platform.h"
#include "cloud/ContributionUploader.h"
#include "cloud/MonotonicClock.h"
#include "cloud/auth/AuthService.h"
#include "kit/audio/CaptureRate.h"
#include "kit/store/SettingsNotifier.h"
#include "kit/store/SharedStore.h"
#include "kit/text/LearnedCorrections.h"

#include <QPointer>

namespace {

using TranscriptionTiming::elapsedMs;

// True for empty text and for whitespace-only text, so a cloud answer of spaces counts as no
// speech.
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

// Every lambda except submitContribution captures the client's shared_ptr, so the client lives as
// long as any copy of the returned Cloud.
AppState::Cloud AppState::Cloud::proxyService()
{
    // One client for the session, so its chunk cache and Opus refusal span every call; it reads
    // the store as each call goes out, so a changed setting applies to the next request.
    const std::shared_ptr<ProxyService> client = ProxyService::create(&ProxyOptions::fromStore);
    Cloud cloud;
    cloud.transcribe = [client](std::vector<float> samples, bool applyCorrection) {
        return client->transcribe(std::move(samples), applyCorrection);
    };
    cloud.correct = [client](QString text) { return client->correct(std::move(text)); };
    cloud.probeQuota = [client] { return client->probeQuota(); };
    cloud.recordConsent
        = [client](bool consent, QString source) { return client->recordConsent(consent, std::move(source)); };
    // Contributions go through ContributionUploader instead of the client, so this lambda captures
    // nothing.
    cloud.submitContribution
        = [](std::vector<float> samples, QString spoken, std::optional<QString> final, double duration) {
              return ContributionUploader::submit(std::move(samples), std::move(spoken), std::move(final), duration);
          };
    cloud.reportPerformance
        = [client](ProxyService::PerformanceReport report) { return client->reportPerformance(std::move(report)); };
    return cloud;
}

AppState::AppState(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_platform(collaborators.platform)
    , m_recorder(std::move(collaborators.recorder))
    , m_history(std::move(collaborators.history))
    , m_cloud(std::move(collaborators.cloud))
{
    // Platform is the only collaborator without a fallback; the window tracker and beeps are
    // reached through it.
    Q_ASSERT(m_platform != nullptr);
    // A recorder or history left empty in Collaborators is replaced by the real microphone
    // recorder or the history file.
    if (!m_recorder)
        m_recorder = std::make_unique<AudioRecorder>();
    if (!m_history)
        m_history = std::make_unique<TranscriptionHistory>();
    connect(m_history.get(), &TranscriptionHistory::changed, this, &AppState::transcriptionsChanged);
    // Once per run of failures (the history keeps the entries and retries with the next save).
    connect(m_history.get(), &TranscriptionHistory::saveFailed, this, [this](const QString& reason) {
        setStatus(AppStatus::error(tr("Couldn't save your history: %1").arg(reason)));
    });

    // QuotaModel gets the probe function rather than the client, so a test's Cloud also feeds the
    // quota.
    m_quota = new QuotaModel(m_cloud.probeQuota, this);
    // The readiness part learns whether a dictation is running through the isDictating lambda
    // rather than a pointer to the session.
    m_english = new LocalEnglishReadiness(
        {collaborators.englishTranscriber, std::move(collaborators.relaunch), [this] { return isDictating(); },
            collaborators.observeWake, collaborators.englishProbeLimit, collaborators.englishStuckLimit},
        this);
    // Whether on-device English is wanted follows the language and the English-first choice.
    SettingsNotifier& settings = SettingsNotifier::instance();
    settings.watch(SharedStore::Key::languageMode, this, [this] { m_english->refresh(); });
    settings.watch(SharedStore::Key::fastEnglishFirst, this, [this] { m_english->refresh(); });
    // Each change of mind is reported once, whichever window made it; nobody waits for the report.
    settings.watch(SharedStore::Key::dataSharingConsent, this,
        [this, reported = SharedStore::value(SharedStore::Key::dataSharingConsent)](bool consent) mutable {
            if (consent == reported)
                return;
            reported = consent;
            m_cloud.recordConsent(consent, QStringLiteral("linux"));
        });
    m_fileJobs = new FileJobQueue(*this);
    // Parented to the session, so Qt deletes the timer together with it.
    m_ceiling = new CeilingTimer(this);
    connect(m_ceiling, &CeilingTimer::reached, this, &AppState::onCeilingReached);

    // The application to paste into when Meravox itself is in front.
    if (auto front = m_platform->windowTracker->frontmostApplication(); front && !isThisApplication(front))
        m_lastExternalApp = front;
    // Every activation of another application becomes the fallback paste target, used when this
    // application is in front at start.
    connect(m_platform->windowTracker.get(), &WindowTracker::applicationActivated, this,
        [this](const RunningApplication& application) {
            if (!isThisApplication(application))
                m_lastExternalApp = application;
        });

    // The quota belongs to the account: the current one now, every other one as it arrives.
    if (collaborators.accountService != nullptr) {
        // Every later account change re-reads the quota; the refresh right after covers the
        // account already present.
        connect(collaborators.accountService, &AuthService::accountChanged, m_quota, &QuotaModel::refresh);
        m_quota->refresh();
        // A keyring write during a dictation could bring up the keyring's password prompt, which
        // takes the keyboard the transcript is about to be typed with: the session waits till idle.
        AuthService* account = collaborators.accountService;
        // Recomputed on both signals because isDictating reads recording and status; the hold
        // stays on from recording through transcribing and lifts when status turns idle or error.
        const auto holdKeyringWrites = [this, account] { account->setKeyringWritesHeld(isDictating()); };
        connect(this, &AppState::isRecordingChanged, account, holdKeyringWrites);
        connect(this, &AppState::statusChanged, account, holdKeyringWrites);
        // Lifts the hold when the session is destroyed, so writes are not held after it.
        connect(this, &QObject::destroyed, account, [account] { account->setKeyringWritesHeld(false); });
    }
}

AppState::~AppState()
{
    // Nothing may call back into a half-destroyed session.
    m_recorder->setOnInterrupted({});
    m_recorder->setOnLevel({});
    // Stops a capture still running, so the device is released with the session.
    if (m_recorder->isCapturing())
        m_recorder->stop();
}

QList<TranscriptionEntry> AppState::transcriptions() const
{
    return m_history->transcriptions();
}

std::optional<RecordingCeiling::Allowance> AppState::armedCeiling() const
{
    return m_ceiling->armed();
}

// An absent application, such as nothing in front, never counts as this application.
bool AppState::isThisApplication(const std::optional<RunningApplication>& application) const
{
    if (!application)
        return false;
    return m_platform->windowTracker->isThisApplication(*application);
}

// ---- published state ----

template <typename T, typename Signal> void AppState::publish(T& field, T value, Signal changed)
{
    // An equal value neither assigns nor signals, so bindings only see real changes.
    if (field == value)
        return;
    field = std::move(value);
    // changed is a pointer to a signal member, invoked on this object.
    emit(this->*changed)();
}

void AppState::setIsRecording(bool recording)
{
    publish(m_isRecording, recording, &AppState::isRecordingChanged);
}

void AppState::setStatus(AppStatus status)
{
    // Every assignment notifies: the pill reacts to each one, also to an equal status.
    m_status = std::move(status);
    emit statusChanged();
}

void AppState::setLastTranscript(const QString& text)
{
    publish(m_lastTranscript, text, &AppState::lastTranscriptChanged);
}

void AppState::setLastDelivery(Delivery delivery)
{
    publish(m_lastDelivery, delivery, &AppState::lastDeliveryChanged);
}

void AppState::setStoppedAtCeiling(std::optional<RecordingCeiling::Reason> reason)
{
    publish(m_stoppedAtCeiling, reason, &AppState::stoppedAtCeilingChanged);
}

void AppState::setFileJobActive(bool active)
{
    publish(m_fileJobActive, active, &AppState::fileJobActiveChanged);
}

void AppState::setPendingFilePrompt(std::optional<FilePrompt> prompt)
{
    publish(m_pendingFilePrompt, std::move(prompt), &AppState::pendingFilePromptChanged);
}

void AppState::setShortcutNotice(std::optional<QString> notice)
{
    publish(m_shortcutNotice, std::move(notice), &AppState::shortcutNoticeChanged);
}

void AppState::setFileNote(std::optional<QString> note)
{
    publish(m_fileNote, std::move(note), &AppState::fileNoteChanged);
}

// ---- dictation ----

void AppState::toggle(bool insert)
{
    // The branch reads m_isRecording only, so pressing during transcribing goes to start(), which
    // ignores it.
    if (m_isRecording)
        stopAndTranscribe();
    else
        start(insert);
}

bool AppState::englishFirstPossible() const
{
    // All three must hold: the Amharic-English language, the English-first setting on, and a local
    // model whose state is ready.
    return SharedStore::dictationLanguage() == DictationLanguage::amharicEnglish
        && SharedStore::value(SharedStore::Key::fastEnglishFirst)
        && m_english->state().kind == LocalEnglishState::Kind::ready;
}

bool AppState::isDictating() const
{
    // The transcribing phase counts too, so anything gated on this stays gated until the text is
    // delivered.
    return m_isRecording || m_status.kind == AppStatus::Kind::recording
        || m_status.kind == AppStatus::Kind::transcribing;
}

void AppState::start(bool insert)
{
    // A start during recording, transcribing or a file job returns without touching any published
    // state.
    if (m_isRecording)
        return;
    if (m_status.kind == AppStatus::Kind::transcribing)
        return;
    if (m_fileJobActive)
        return;
    // Linux has no microphone permission outside sandboxes; a missing device is the recorder's error.
    m_insertOnFinish = insert;

    // The paste target is fixed now: none when not inserting, the last other application when this
    // one is in front, otherwise the front application.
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
    // Reloaded before the decision, so the allowance uses current available seconds.
    m_quota->reload();

    // The first argument says whether cloud minutes apply, meaning the language is not
    // English-only; with no allowance the user gets the quota's message and nothing records.
    const auto allowance = RecordingCeiling::decide(
        SharedStore::dictationLanguage() != DictationLanguage::english, m_quota->availableSeconds(), englishFirst);
    if (!allowance) {
        setStatus(AppStatus::error(m_quota->limitReachedMessage()));
        return;
    }

    setLastTranscript(QString());
    setFileNote(std::nullopt);

    // The QPointer makes a late interruption harmless after destruction, and the m_isRecording
    // check prevents a second stop.
    QPointer<AppState> self(this);
    m_recorder->setOnInterrupted([self] {
        if (self && self->m_isRecording)
            self->stopAndTranscribe();
    });
    // On failure the status shows the recorder's error, isRecording stays false and no ceiling is
    // armed.
    if (auto started = m_recorder->start(); !started) {
        setStatus(AppStatus::error(started.error().description()));
        return;
    }
    setStatus(AppStatus::recording());
    setIsRecording(true);
    // Armed only after capture really started, so a failed start leaves no timer running.
    m_ceiling->arm(*allowance);
    // The decoder loads while the user speaks, so the transcript waits no longer for it.
    if ((englishFirst || SharedStore::dictationLanguage() == DictationLanguage::english)
        && m_english->transcriberAvailable())
        m_english->transcriber().prepareForUse();
}

void AppState::stopAndTranscribe()
{
    if (!m_isRecording)
        return;
    // Taken before any other step, so the request's timing starts at the moment of stopping.
    const double stoppedAt = MonotonicClock::uptimeSeconds();
    // Cancelled before isRecording turns false; onCeilingReached also ignores a reach when not
    // recording.
    m_ceiling->cancel();
    setIsRecording(false);
    setStatus(AppStatus::transcribing());
    m_recorder->setOnLevel({});
    std::vector<float> samples = m_recorder->stop();
    // Duration in seconds is the sample count divided by the capture rate.
    const double duration = double(samples.size()) / captureSampleRate;
    // Nobody awaits the transcription; it ends in idle or error on its own.
    transcribeAndDeliver(std::move(samples), TranscriptionRequest::dictation(m_insertOnFinish, duration, stoppedAt));
}

// Stops the same way as stopAndTranscribe, but drops the samples and resets every dictation field
// to its idle value.
void AppState::discard()
{
    if (!m_isRecording)
        return;
    m_ceiling->cancel();
    setIsRecording(false);
    m_recorder->setOnLevel({});
    (void)m_recorder->stop();
    // With no paste target left, nothing from this recording can be pasted later.
    m_pasteTargetApp.reset();
    setStatus(AppStatus::idle());
    setLastDelivery(Delivery::none);
    setStoppedAtCeiling(std::nullopt);
    setLastTranscript(QString());
    setFileNote(std::nullopt);
}

void AppState::onCeilingReached(RecordingCeiling::Reason reason)
{
    if (!m_isRecording)
        return;
    // Set before stopping, and cleared only by the next start, so the reason stays visible through
    // transcribing and delivery.
    setStoppedAtCeiling(reason);
    stopAndTranscribe();
}

void AppState::clearTranscript()
{
    setLastTranscript(QString());
}

// ---- transcription ----

QCoro::Task<> AppState::deliverToUser(QString text, bool insert)
{
    QPointer<AppState> self(this);
    Platform& platform = *m_platform;
    if (insert) {
        // The paste reports true when the text could only be copied, which becomes
        // Delivery::copiedOnly.
        const bool copiedOnly = co_await TranscriptDelivery::paste(platform, text, m_pasteTargetApp);
        // The paste is awaited, so members are touched only if the session still exists.
        if (!self)
            co_return;
        setLastDelivery(copiedOnly ? Delivery::copiedOnly : Delivery::pasted);
    } else {
        setLastDelivery(Delivery::shownInWindow);
    }
    // Auto-copy applies to both deliveries, also after a successful paste.
    if (SharedStore::autoCopy())
        TranscriptDelivery::copy(platform, text);
    // Idle only now: the pill reads the delivery when the status turns idle, and a paste takes a
    // moment (modifiers released, target raised), long enough to show "Ready" before "Pasted".
    setStatus(AppStatus::idle());
}

QCoro::Task<std::optional<QString>> AppState::transcribeAndDeliver(
    std::vector<float> samples, TranscriptionRequest request)
{
    // An empty recording ends in error without calling any engine.
    if (samples.empty()) {
        setStatus(AppStatus::error(tr("No audio captured. Try again.")));
        co_return std::nullopt;
    }
    // English-only dictation uses the on-device route and never falls back to the cloud.
    if (SharedStore::dictationLanguage() == DictationLanguage::english)
        co_return co_await englishOnlyRoute(std::move(samples), std::move(request));
    if (request.allowEnglishFirst && englishFirstPossible()) {
        QPointer<AppState> self(this);
        // samples is passed as an lvalue to a by-value parameter, so the attempt gets a copy and
        // the cloud fallback below still has the originals.
        auto delivered = co_await englishFirstAttempt(samples, request);
        if (!self)
            co_return std::nullopt;
        if (delivered)
            co_return delivered;
    }
    co_return co_await transcribeWithCloud(std::move(samples), std::move(request));
}

QCoro::Task<std::optional<QString>> AppState::transcribeWithCloud(
    std::vector<float> samples, TranscriptionRequest request)
{
    QPointer<AppState> self(this);
    // Captures request by reference; stages default to empty, so failures report no timings.
    const auto report = [&](const QString& outcome, const TranscriptionTiming::Stages& stages = {}) {
        m_cloud.reportPerformance(TranscriptionTiming::report(request, QStringLiteral("cloud"), outcome, stages));
    };

    const double t1 = MonotonicClock::uptimeSeconds();
    // The samples stay here for the contribution; the client gets its own copy.
    auto transcribed = co_await m_cloud.transcribe(samples, false);
    if (!self)
        co_return std::nullopt;
    if (!transcribed) {
        const CloudError& error = transcribed.error();
        // Proxy errors reload the quota before the message, so userMessage reads the current
        // quota.
        if (error.proxyError())
            m_quota->reload();
        setStatus(AppStatus::error(m_quota->userMessage(error)));
        report(QStringLiteral("error"));
        co_return std::nullopt;
    }
    const qint64 transcribeMs = elapsedMs(t1);
    const QString raw = *transcribed;
    if (isBlank(raw)) {
        setStatus(AppStatus::error(noSpeechMessage()));
        // Only the transcribe stage is timed, because nothing after it ran.
        report(QStringLiteral("empty"), {transcribeMs, {}, {}});
        co_return std::nullopt;
    }

    // With correction off, text stays raw and correctMs stays empty, so the report leaves that
    // stage out.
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
    // Learned corrections run last, on top of any cloud correction.
    const QString final = LearnedCorrections::apply(text);
    setLastTranscript(final);
    m_quota->reload();
    m_history->record(final, TranscriptionEntry::Lane::cloud, request.duration, request.sourceFileName());
    // The contribution gets both the raw and the final text; the samples are moved because nothing
    // later needs them.
    if (request.contribute)
        m_cloud.submitContribution(std::move(samples), raw, final, request.duration);
    co_await deliverToUser(final, request.insert);
    // If the session went away during delivery, the text is still returned but no timing is
    // reported.
    if (!self)
        co_return final;
    // The third stage runs from t3 and so includes the time spent delivering.
    report(QStringLiteral("ok"), {transcribeMs, correctMs, elapsedMs(t3)});
    co_return final;
}

// ---- on-device English ----

QCoro::Task<std::optional<QString>> AppState::englishOnlyRoute(std::vector<float> samples, TranscriptionRequest request)
{
    QPointer<AppState> self(this);
    const LocalEnglishRoute::Heard heard = co_await LocalEnglishRoute::transcribe(
        *m_english, std::move(samples), [this] { setStatus(AppStatus::transcribing()); });
    if (!self)
        co_return std::nullopt;
    std::optional<QString> delivered;
    // Each kind maps to one outcome: a not-ready error, the no-speech error, or delivery of the
    // heard text.
    switch (heard.kind) {
    case LocalEnglishRoute::Heard::Kind::notReady:
        setStatus(AppStatus::error(m_english->modelNotReadyMessage()));
        break;
    case LocalEnglishRoute::Heard::Kind::noSpeech:
        setStatus(AppStatus::error(noSpeechMessage()));
        break;
    case LocalEnglishRoute::Heard::Kind::text:
        delivered = co_await deliverOnDeviceText(heard.text, request);
        if (!self)
            co_return delivered;
        break;
    }
    // Reported once for every kind, with "ok" only when text was delivered.
    m_cloud.reportPerformance(TranscriptionTiming::report(
        request, QStringLiteral("on_device"), delivered ? QStringLiteral("ok") : QStringLiteral("error")));
    co_return delivered;
}

QCoro::Task<std::optional<QString>> AppState::englishFirstAttempt(
    std::vector<float> samples, TranscriptionRequest request)
{
    QPointer<AppState> self(this);
    const std::optional<QString> heard = co_await LocalEnglishRoute::englishFirst(*m_english, std::move(samples));
    // No text heard returns nothing, and transcribeAndDeliver then falls through to the cloud.
    if (!self || !heard)
        co_return std::nullopt;
    const QString final = co_await deliverOnDeviceText(*heard, request);
    if (!self)
        co_return final;
    // Only a successful attempt reports here; a failed English-first attempt is covered by the
    // cloud report that follows it.
    m_cloud.reportPerformance(TranscriptionTiming::report(request, QStringLiteral("on_device"), QStringLiteral("ok")));
    co_return final;
}

QCoro::Task<QString> AppState::deliverOnDeviceText(QString text, TranscriptionRequest request)
{
    // On-device text gets learned corrections but no cloud correction, and is recorded under the
    // localEnglish lane.
    const QString final = LearnedCorrections::apply(text);
    setLastTranscript(final);
    m_history->record(final, TranscriptionEntry::Lane::localEnglish, request.duration, request.sourceFileName());
    co_await deliverToUser(final, request.insert);
    co_return final;
}
