#include "core/AppState.h"

#include "ContributionUploader.h"
#include "MonotonicClock.h"
#include "audio/AudioRecorder.h"
#include "auth/AuthService.h"
#include "core/TranscriptDelivery.h"
#include "english/LocalEnglishTranscriber.h"
#include "history/TranscriptionHistory.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "store/SharedStore.h"
#include "text/LearnedCorrections.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDBusConnection>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QPromise>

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

// Waits until this process has ended, then runs our own executable again.
bool relaunchThisProgram()
{
    const QString script = QStringLiteral("while /bin/kill -0 %1 2>/dev/null; do /bin/sleep 0.2; done; exec \"$0\"")
                               .arg(QCoreApplication::applicationPid());
    QProcess helper;
    helper.setProgram(QStringLiteral("/bin/sh"));
    helper.setArguments({QStringLiteral("-c"), script, QCoreApplication::applicationFilePath()});
    if (!helper.startDetached()) {
        qCInfo(lcMeravox).noquote() << "self-heal relauncher failed to spawn:" << helper.errorString();
        return false;
    }
    QTimer::singleShot(std::chrono::milliseconds(std::llround(AppState::relaunchDelaySeconds * 1000)),
        QCoreApplication::instance(), [] { QCoreApplication::quit(); });
    return true;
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
    , m_recorder(std::move(collaborators.recorder))
    , m_history(std::move(collaborators.history))
    , m_platform(collaborators.platform)
    , m_englishTranscriber(collaborators.englishTranscriber)
    , m_cloud(std::move(collaborators.cloud))
    , m_relaunch(std::move(collaborators.relaunch))
{
    Q_ASSERT(m_platform != nullptr);
    // 1. Settings.
    auto& store = SharedStore::store();
    m_useCorrection = store.boolValue(QString::fromLatin1(SharedStore::Key::useCorrection)).value_or(true);
    m_dictationLanguage = dictationLanguageFromRaw(SharedStore::languageMode().value_or(QString()))
                              .value_or(DictationLanguage::amharicEnglish);
    m_fastEnglishFirst = store.boolValue(QString::fromLatin1(SharedStore::Key::fastEnglishFirst)).value_or(true);
    m_dataSharingConsent = store.boolValue(QString::fromLatin1(SharedStore::Key::dataSharingConsent)).value_or(false);
    m_autoCopy = SharedStore::autoCopy();
    m_transcriptionQuality = SharedStore::transcriptionQuality();
    if (!m_recorder)
        m_recorder = std::make_unique<AudioRecorder>();
    if (m_englishTranscriber == nullptr)
        m_englishTranscriber = &LocalEnglishTranscriber::shared();
    if (!m_relaunch)
        m_relaunch = relaunchThisProgram;

    // 2. History.
    if (!m_history)
        m_history = std::make_unique<TranscriptionHistory>();
    connect(m_history.get(), &TranscriptionHistory::changed, this, &AppState::transcriptionsChanged);
    // Once per run of failures (the history keeps the entries and retries with the next save).
    connect(m_history.get(), &TranscriptionHistory::saveFailed, this, [this](const QString& reason) {
        setStatus(AppStatus::error(tr("Couldn't save your history: %1").arg(reason)));
    });

    // 3–4. The application to paste into when Meravox itself is in front.
    if (auto front = m_platform->windowTracker->frontmostApplication(); front && !isThisApplication(front))
        m_lastExternalApp = front;
    connect(m_platform->windowTracker.get(), &WindowTracker::applicationActivated, this,
        [this](const RunningApplication& application) {
            if (!isThisApplication(application))
                m_lastExternalApp = application;
        });

    // 5. The quota belongs to the account: the current one now, every other one as it arrives.
    if (collaborators.accountService != nullptr) {
        connect(collaborators.accountService, &AuthService::accountChanged, this,
            &AppState::refreshQuotaAfterAccountChange);
        refreshQuotaAfterAccountChange();
    }
    // 6.
    installObservers();
    if (collaborators.observeWake)
        installWakeObserver();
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

void AppState::setLocalEnglishState(LocalEnglishState state)
{
    if (m_localEnglishState == state)
        return;
    m_localEnglishState = std::move(state);
    emit localEnglishStateChanged();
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

// ---- settings ----

void AppState::setUseCorrection(bool on)
{
    if (m_useCorrection == on)
        return;
    m_useCorrection = on;
    SharedStore::store().setBool(QString::fromLatin1(SharedStore::Key::useCorrection), on);
    emit useCorrectionChanged();
}

void AppState::setDictationLanguage(DictationLanguage language)
{
    if (m_dictationLanguage == language)
        return;
    m_dictationLanguage = language;
    SharedStore::store().setString(QString::fromLatin1(SharedStore::Key::languageMode), rawValue(language));
    emit dictationLanguageChanged();
    refreshLocalEnglishReadiness();
}

void AppState::setFastEnglishFirst(bool on)
{
    if (m_fastEnglishFirst == on)
        return;
    m_fastEnglishFirst = on;
    SharedStore::store().setBool(QString::fromLatin1(SharedStore::Key::fastEnglishFirst), on);
    emit fastEnglishFirstChanged();
    refreshLocalEnglishReadiness();
}

void AppState::setDataSharingConsent(bool consent)
{
    if (m_dataSharingConsent == consent)
        return;
    m_dataSharingConsent = consent;
    SharedStore::store().setBool(QString::fromLatin1(SharedStore::Key::dataSharingConsent), consent);
    emit dataSharingConsentChanged();
    // Nobody waits for the report; it runs on its own.
    m_cloud.recordConsent(consent, QStringLiteral("linux"));
}

void AppState::setAutoCopy(bool on)
{
    if (m_autoCopy == on)
        return;
    m_autoCopy = on;
    SharedStore::store().setBool(QString::fromLatin1(SharedStore::Key::autoCopy), on);
    emit autoCopyChanged();
}

void AppState::setTranscriptionQuality(MeravoxTranscriptionQuality quality)
{
    if (m_transcriptionQuality == quality)
        return;
    m_transcriptionQuality = quality;
    SharedStore::store().setString(QString::fromLatin1(SharedStore::Key::transcriptionQuality), ::rawValue(quality));
    emit transcriptionQualityChanged();
}

// ---- quota ----

void AppState::reloadQuota()
{
    m_quotaTier = SharedStore::quotaTier();
    m_quotaLimitSeconds = SharedStore::quotaLimitSeconds();
    m_quotaRemainingSeconds = SharedStore::quotaRemainingSeconds();
    m_quotaCreditSeconds = SharedStore::quotaCreditSeconds();
    if (const auto stored = SharedStore::quotaBestAllowed())
        m_bestQualityAllowed = *stored;
    else if (!m_quotaTier)
        m_bestQualityAllowed = true;
    else
        m_bestQualityAllowed = *m_quotaTier == QStringLiteral("beta") || *m_quotaTier == QStringLiteral("unlimited")
            || *m_quotaTier == QStringLiteral("pro");
    emit quotaChanged();
    if (!m_bestQualityAllowed && m_transcriptionQuality == MeravoxTranscriptionQuality::best)
        setTranscriptionQuality(MeravoxTranscriptionQuality::fast);
}

std::optional<qint64> AppState::availableSeconds() const
{
    if (!m_quotaRemainingSeconds)
        return std::nullopt;
    return *m_quotaRemainingSeconds + m_quotaCreditSeconds;
}

bool AppState::isOutOfQuota() const
{
    const auto available = availableSeconds();
    return available && *available < 1;
}

void AppState::refreshQuotaAfterAccountChange()
{
    [](QPointer<AppState> self) -> QCoro::Task<> {
        co_await self->m_cloud.probeQuota();
        if (self)
            self->reloadQuota();
    }(this);
}

// ---- messages ----

QString AppState::userMessage(const ProxyError& error) const
{
    switch (error.kind) {
    case ProxyError::Kind::limitReached:
        if (m_quotaTier == QStringLiteral("free"))
            return tr("You've used today's free minutes. Create an account in Settings for 7 minutes a day.");
        if (m_quotaTier == QStringLiteral("account"))
            return tr("You've used today's 7 minutes. Your minutes reset at midnight.");
        if (const QString description = error.description(); !description.isEmpty())
            return description;
        return tr("Daily limit reached.");
    case ProxyError::Kind::timedOut:
        return tr("The connection is too slow right now. Please try again in a moment.");
    case ProxyError::Kind::server:
    case ProxyError::Kind::rejected:
    case ProxyError::Kind::capacity:
        return error.message;
    }
    return error.description();
}

QString AppState::userMessage(const CloudError& error) const
{
    if (const ProxyError* proxy = error.proxyError())
        return userMessage(*proxy);
    return error.description();
}

QString AppState::limitReachedMessage() const
{
    return userMessage(ProxyError::limitReached(m_quotaLimitSeconds, m_quotaRemainingSeconds));
}

QString AppState::displayName(DictationLanguage language)
{
    switch (language) {
    case DictationLanguage::amharic:
        return tr("Amharic only");
    case DictationLanguage::amharicEnglish:
        return tr("Amharic + English");
    case DictationLanguage::english:
        return tr("English only");
    }
    return {};
}

QString AppState::rawValue(DictationLanguage language)
{
    switch (language) {
    case DictationLanguage::amharic:
        return QStringLiteral("am");
    case DictationLanguage::amharicEnglish:
        return QStringLiteral("am-en");
    case DictationLanguage::english:
        return QStringLiteral("en");
    }
    return {};
}

std::optional<AppState::DictationLanguage> AppState::dictationLanguageFromRaw(const QString& raw)
{
    if (raw == QLatin1String("am"))
        return DictationLanguage::amharic;
    if (raw == QLatin1String("am-en"))
        return DictationLanguage::amharicEnglish;
    if (raw == QLatin1String("en"))
        return DictationLanguage::english;
    return std::nullopt;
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
    return m_dictationLanguage == DictationLanguage::amharicEnglish && m_fastEnglishFirst
        && m_localEnglishState.kind == LocalEnglishState::Kind::ready;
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

    const auto allowance
        = RecordingCeiling::decide(m_dictationLanguage != DictationLanguage::english, availableSeconds(), englishFirst);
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
    const double duration = double(samples.size()) / 16000.0;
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
    if (m_autoCopy)
        TranscriptDelivery::copy(platform, text);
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
    if (m_dictationLanguage == DictationLanguage::english)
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
        // Stays English in both interface languages.
        setStatus(AppStatus::error(QStringLiteral("Couldn't hear any speech.")));
        report(QStringLiteral("empty"), transcribeMs);
        co_return std::nullopt;
    }

    QString text = raw;
    std::optional<qint64> correctMs;
    if (m_useCorrection) {
        const double t2 = MonotonicClock::uptimeSeconds();
        text = co_await m_cloud.correct(raw);
        if (!self)
            co_return std::nullopt;
        correctMs = elapsedMs(t2);
    }

    const double t3 = MonotonicClock::uptimeSeconds();
    const QString final = LearnedCorrections::apply(text);
    setLastTranscript(final);
    setStatus(AppStatus::idle());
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

bool AppState::transcriberAvailable() const
{
    return m_englishTranscriber->assetStatus() != LocalEnglishTranscriber::AssetStatus::unsupported;
}

void AppState::installObservers()
{
    m_englishHealthTimer.setInterval(std::chrono::milliseconds(std::llround(healthCheckSeconds * 1000)));
    m_englishHealthTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_englishHealthTimer, &QTimer::timeout, this, &AppState::refreshLocalEnglishReadiness);
    m_englishHealthTimer.start();
}

void AppState::installWakeObserver()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
}

void AppState::onPrepareForSleep(bool sleeping)
{
    if (!sleeping)
        refreshLocalEnglishReadiness();
}

void AppState::refreshLocalEnglishReadiness()
{
    if (!transcriberAvailable()) {
        setLocalEnglishState(LocalEnglishState::unsupported());
        return;
    }
    const bool needed = m_dictationLanguage == DictationLanguage::english
        || (m_dictationLanguage == DictationLanguage::amharicEnglish && m_fastEnglishFirst);
    [](QPointer<AppState> self, bool needed) -> QCoro::Task<> {
        if (!self)
            co_return;
        if (needed || self->m_englishTranscriber->assetStatus() == LocalEnglishTranscriber::AssetStatus::installed)
            co_await self->ensureLocalEnglish();
    }(this, needed);
}

QCoro::Task<bool> AppState::ensureLocalEnglish(std::function<void(double)> progress)
{
    if (!transcriberAvailable()) {
        setLocalEnglishState(LocalEnglishState::unsupported());
        co_return false;
    }
    if (m_localEnglishPrepare)
        co_return co_await QFuture<bool>(*m_localEnglishPrepare);
    if (m_localEnglishState.kind != LocalEnglishState::Kind::ready)
        setLocalEnglishState(LocalEnglishState::preparing());

    QPointer<AppState> self(this);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    m_localEnglishPrepare = promise->future();
    const bool ready = co_await prepareLocalEnglish(std::move(progress));
    promise->addResult(ready);
    promise->finish();
    if (self)
        self->m_localEnglishPrepare.reset();
    co_return ready;
}

QCoro::Task<bool> AppState::prepareLocalEnglish(std::function<void(double)> progress)
{
    QPointer<AppState> self(this);
    LocalEnglishTranscriber& transcriber = *m_englishTranscriber;
    std::optional<QString> keptError;
    if (const auto locale = transcriber.resolveLocale()) {
        if (auto installed = transcriber.installModel(*locale); !installed) {
            keptError = installed.error().description();
        } else {
            if (progress)
                progress(1.0);
        }
    } else {
        keptError = LocalError {LocalError::Kind::unsupportedLocale}.description();
    }
    if (keptError)
        qCInfo(lcMeravox).noquote() << "on-device English install failed:" << *keptError;

    const bool probed = co_await transcriber.probeTranscribes();
    if (!self)
        co_return false;
    auto& store = SharedStore::store();
    if (probed) {
        setLocalEnglishState(LocalEnglishState::ready());
        store.setBool(QString::fromLatin1(SharedStore::Key::englishWasReady), true);
        qCInfo(lcMeravox) << "on-device English prepare finished, ready=true";
        co_return true;
    }

    const bool wasReady = store.boolValue(QString::fromLatin1(SharedStore::Key::englishWasReady)).value_or(false);
    const double lastHeal = store.doubleValue(QString::fromLatin1(SharedStore::Key::englishSelfHealAt)).value_or(0);
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    const bool dictating = m_isRecording || m_status.kind == AppStatus::Kind::recording
        || m_status.kind == AppStatus::Kind::transcribing;
    if (wasReady && now - lastHeal > selfHealSpacingSeconds && !dictating) {
        setLocalEnglishState(LocalEnglishState::failed(
            tr("The system speech service got stuck. Meravox is restarting itself to fix it…")));
        qCInfo(lcMeravox) << "on-device English wedged on a computer where it worked before — self-heal relaunch";
        selfHealRelaunch();
        co_return false;
    }
    const QString reason
        = keptError.value_or(tr("The model installed but didn't become ready. Quit and reopen Meravox."));
    setLocalEnglishState(LocalEnglishState::failed(reason));
    qCInfo(lcMeravox).noquote() << QStringLiteral("on-device English prepare finished, ready=false (%1)")
                                       .arg(keptError.value_or(QStringLiteral("probe failed with no install error")));
    co_return false;
}

void AppState::selfHealRelaunch()
{
    SharedStore::store().setDouble(
        QString::fromLatin1(SharedStore::Key::englishSelfHealAt), double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    m_relaunch();
}

void AppState::scheduleRetryRefresh()
{
    [](QPointer<AppState> self) -> QCoro::Task<> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(std::llround(retryRefreshSeconds * 1000)));
        if (self)
            self->refreshLocalEnglishReadiness();
    }(this);
}

QString AppState::modelNotReadyMessage() const
{
    if (m_localEnglishState.kind == LocalEnglishState::Kind::failed && !m_localEnglishState.reason.isEmpty())
        return tr("The on-device English model isn't ready (%1). Retry it in Settings, or switch to \"Amharic + "
                  "English\".")
            .arg(m_localEnglishState.reason);
    return tr("\"English only\" runs entirely on this computer, and the model isn't ready yet. Download it in "
              "Settings, or switch to \"Amharic + English\".");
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

    if (!transcriberAvailable()) {
        setLocalEnglishState(LocalEnglishState::unsupported());
        setStatus(AppStatus::error(modelNotReadyMessage()));
        finish();
        co_return std::nullopt;
    }
    if (m_localEnglishState.kind != LocalEnglishState::Kind::ready) {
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
    auto attempt = co_await m_englishTranscriber->transcribe(samples);
    if (!self)
        co_return std::nullopt;
    if (!attempt) {
        const QString firstError = attempt.error().description();
        bool recovered = false;
        const bool ready = co_await ensureLocalEnglish();
        if (!self)
            co_return std::nullopt;
        if (ready) {
            auto retry = co_await m_englishTranscriber->transcribe(samples);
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
            scheduleRetryRefresh();
            finish();
            co_return std::nullopt;
        }
    }
    if (attempt->text.isEmpty()) {
        setStatus(AppStatus::error(tr("Couldn't hear any speech.")));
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
    if (!transcriberAvailable())
        co_return std::nullopt;
    auto attempt = co_await m_englishTranscriber->transcribe(samples);
    if (!self)
        co_return std::nullopt;
    if (!attempt) {
        scheduleRetryRefresh();
        co_return std::nullopt;
    }
    if (attempt->text.isEmpty() || attempt->tokenCount < englishFirstMinimumTokens
        || attempt->averageConfidence < englishFirstMinimumConfidence)
        co_return std::nullopt;
    const QString final = co_await deliverOnDeviceText(attempt->text, insert, duration);
    if (!self)
        co_return final;
    sendPerformanceReport(fromFile, QStringLiteral("on_device"), QStringLiteral("ok"), duration, stoppedAt);
    co_return final;
}

QCoro::Task<QString> AppState::deliverOnDeviceText(QString text, bool insert, double duration)
{
    const QString final = LearnedCorrections::apply(text);
    setLastTranscript(final);
    setStatus(AppStatus::idle());
    m_history->record(final, TranscriptionEntry::Lane::localEnglish, duration, pendingSourceFileName);
    co_await deliverToUser(final, insert);
    co_return final;
}
