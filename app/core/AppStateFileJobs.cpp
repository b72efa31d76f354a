// The file jobs of the session: dropped or chosen audio files, one after another, through the
// dictation pipeline without pasting or contributing; the transcript ends on the clipboard.
#include "core/AppState.h"

#include "MonotonicClock.h"
#include "audio/AudioFileDecoder.h"
#include "core/FileJobs.h"
#include "core/TranscriptDelivery.h"
#include "log/Log.h"
#include "platform/Platform.h"

namespace {

QString sourceName(AppState::FileDropSource source)
{
    return source == AppState::FileDropSource::menuBar ? QStringLiteral("menuBar") : QStringLiteral("window");
}

// Formats to one decimal for the log, e.g. 12.345 becomes "12.3".
QString oneDecimal(double value)
{
    return QString::asprintf("%.1f", value);
}

// The log stays English whatever the interface language.
QString englishText(const DecodeError& error)
{
    switch (error.kind) {
    case DecodeError::Kind::unreadable:
        return QStringLiteral("Can't read “%1” — check that it is an audio file.").arg(error.fileName);
    case DecodeError::Kind::noAudio:
        return QStringLiteral("“%1” has no audio track.").arg(error.fileName);
    case DecodeError::Kind::empty:
        return QStringLiteral("“%1” is empty.").arg(error.fileName);
    }
    // Reached only for a kind outside the three handled cases.
    return {};
}

} // namespace

bool AppState::acceptsFiles() const
{
    if (m_isRecording)
        return false;
    // Refuses files during recording and during a dictation's transcribing; transcribing that
    // belongs to a file job still accepts, so new files queue behind it.
    return !(m_status.kind == AppStatus::Kind::transcribing && !m_fileJobActive);
}

void AppState::transcribeFiles(const QList<QUrl>& urls, FileDropSource source)
{
    const QList<QUrl> accepted = FileJobs::acceptedAudioFiles(urls);
    // When nothing is audio, the temporary copies of every dropped URL are removed, not just the
    // accepted ones.
    if (accepted.isEmpty()) {
        setFileNote(FileJobs::notAudioNote());
        qCInfo(lcMeravoxDrop).noquote()
            << QStringLiteral("transcribeFiles refused reason=not-audio count=%1").arg(urls.size());
        m_platform->beep->beep();
        for (const QUrl& url : urls)
            FileJobs::removeTemporaryCopy(url);
        return;
    }
    if (!acceptsFiles()) {
        qCInfo(lcMeravoxDrop).noquote()
            << QStringLiteral("transcribeFiles refused reason=busy count=%1").arg(accepted.size());
        m_platform->beep->beep();
        // Copies fetched from other applications would otherwise stay in their temporary folder.
        for (const QUrl& url : accepted)
            FileJobs::removeTemporaryCopy(url);
        return;
    }
    qCInfo(lcMeravoxDrop).noquote()
        << QStringLiteral("transcribeFiles accepted=%1 of %2").arg(accepted.size()).arg(urls.size());
    for (const QUrl& url : accepted)
        fileQueue.append({url, source});
    // If a job is already running, its loop picks up the appended files; otherwise the loop starts
    // here without being awaited.
    if (m_fileJobActive)
        return;
    setFileJobActive(true);
    runFileQueue();
}

QCoro::Task<> AppState::runFileQueue()
{
    QPointer<AppState> self(this);
    // The emptiness check runs again after every await, so files appended during a job run next,
    // in order.
    while (!fileQueue.isEmpty()) {
        const QueuedFile next = fileQueue.takeFirst();
        const std::optional<QString> text = co_await runFileJob(next.url, next.source);
        if (!self)
            co_return;
        // A file that produced no text is reported with an empty string.
        emit fileJobFinished(next.url, text.value_or(QString()));
    }
    setFileJobActive(false);
}

QCoro::Task<std::optional<QString>> AppState::runFileJob(QUrl url, FileDropSource source)
{
    QPointer<AppState> self(this);
    const QString name = FileJobs::fileName(url);
    // url is a coroutine parameter, so the reference stays valid in the frame; menu-bar jobs
    // reopen the popover when they end.
    const auto endJob = [this, &url, source] {
        if (source == FileDropSource::menuBar && m_openPopoverAction)
            m_openPopoverAction();
        FileJobs::removeTemporaryCopy(url);
    };
    const auto fail
        = [this, &name, &endJob](const DecodeError& error) {
              setStatus(AppStatus::error(error.description()));
              qCInfo(lcMeravoxDrop).noquote()
                  << QStringLiteral("runFileJob finish error=%1 name=%2").arg(englishText(error), name);
              endJob();
          };

    qCInfo(lcMeravoxDrop).noquote()
        << QStringLiteral("runFileJob start name=%1 source=%2").arg(name, sourceName(source));
    setLastDelivery(Delivery::none);
    setStoppedAtCeiling(std::nullopt);
    setFileNote(std::nullopt);
    setStatus(AppStatus::transcribing());

    const Result<double, DecodeError> duration = co_await AudioFileDecoder::duration(url);
    if (!self)
        co_return std::nullopt;
    if (!duration) {
        fail(duration.error());
        co_return std::nullopt;
    }
    const double fileSeconds = *duration;
    qCInfo(lcMeravoxDrop).noquote()
        << QStringLiteral("runFileJob duration=%1 name=%2").arg(oneDecimal(fileSeconds), name);

    // Only the probe's side effect matters; its result is ignored and the quota is reloaded
    // afterwards.
    co_await m_cloud.probeQuota();
    if (!self)
        co_return std::nullopt;
    reloadQuota();

    const FileJobs::QuotaDecision decision
        = FileJobs::decideQuota(m_dictationLanguage != DictationLanguage::english, availableSeconds(), fileSeconds);
    // decision.seconds caps how much audio is decoded below.
    double limit = decision.seconds;
    switch (decision.kind) {
    case FileJobs::QuotaDecision::Kind::refuse:
        qCInfo(lcMeravoxDrop).noquote() << QStringLiteral("runFileJob quota=refuse");
        // A refusal also empties the rest of the queue and deletes those copies, so the loop stops
        // after this file.
        for (const QueuedFile& queued : std::exchange(fileQueue, {}))
            FileJobs::removeTemporaryCopy(queued.url);
        setStatus(AppStatus::error(limitReachedMessage()));
        endJob();
        co_return std::nullopt;
    case FileJobs::QuotaDecision::Kind::ask: {
        qCInfo(lcMeravoxDrop).noquote() << QStringLiteral("runFileJob quota=askPartial allowed=%1 of %2")
                                               .arg(oneDecimal(decision.seconds), oneDecimal(fileSeconds));
        // Armed before the prompt is published and the popover opened; the job then waits until
        // answerFilePrompt supplies the choice.
        promptContinuation.arm();
        setPendingFilePrompt(FilePrompt {name, fileSeconds, decision.seconds});
        if (m_openPopoverAction)
            m_openPopoverAction();
        const bool accepted = co_await promptContinuation.wait();
        if (!self)
            co_return std::nullopt;
        setPendingFilePrompt(std::nullopt);
        // Declining ends only this file, leaving status idle; queued files still run.
        if (!accepted) {
            setStatus(AppStatus::idle());
            FileJobs::removeTemporaryCopy(url);
            co_return std::nullopt;
        }
        setFileNote(FileJobs::partialNote(decision.seconds, fileSeconds));
        break;
    }
    case FileJobs::QuotaDecision::Kind::proceed:
        qCInfo(lcMeravoxDrop).noquote() << QStringLiteral("runFileJob quota=proceed seconds=%1").arg(oneDecimal(limit));
        break;
    }

    Result<std::vector<float>, DecodeError> decoded = co_await AudioFileDecoder::decode(url, limit);
    if (!self)
        co_return std::nullopt;
    if (!decoded) {
        fail(decoded.error());
        co_return std::nullopt;
    }
    std::vector<float> samples = std::move(*decoded);
    const double seconds = double(samples.size()) / 16000.0;
    qCInfo(lcMeravoxDrop).noquote()
        << QStringLiteral("runFileJob decoded seconds=%1 name=%2").arg(oneDecimal(seconds), name);

    setLastTranscript(QString());
    pendingSourceFileName = name;
    const double startedAt = MonotonicClock::uptimeSeconds();
    const std::optional<QString> text = co_await transcribeAndDeliver(
        std::move(samples), false, false, seconds <= FileJobs::englishFirstLimitSeconds, seconds, startedAt);
    if (!self)
        co_return std::nullopt;
    pendingSourceFileName.reset();
    // Non-empty text goes to the clipboard, and copiedFromFile replaces the delivery that
    // deliverToUser set.
    if (text && !text->isEmpty()) {
        TranscriptDelivery::copy(*m_platform, *text);
        setLastDelivery(Delivery::copiedFromFile);
    }
    qCInfo(lcMeravoxDrop).noquote() << QStringLiteral("runFileJob finish words=%1 name=%2")
                                           .arg(FileJobs::wordCount(text.value_or(QString())))
                                           .arg(name);
    endJob();
    co_return text;
}

void AppState::answerFilePrompt(bool accept)
{
    promptContinuation.answer(accept);
}

void AppState::filePromiseFailed(const QStringList& names)
{
    // During recording or transcribing a failed promise only beeps, leaving the dictation's status
    // alone.
    if (m_status.kind == AppStatus::Kind::recording || m_status.kind == AppStatus::Kind::transcribing) {
        m_platform->beep->beep();
        return;
    }
    setStatus(AppStatus::error(FileJobs::promiseFailureText(names)));
}
