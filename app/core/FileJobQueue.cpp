/*
 * Runs dropped or chosen audio files through the session one at a time. transcribeFiles filters
 * and queues URLs and starts the loop only when no file job is active; the loop awaits runFileJob
 * for each file, which reads the duration, checks the quota, may wait on a prompt answered through
 * answerFilePrompt, decodes the allowed samples and hands them to the session's
 * transcribeAndDeliver. Progress reaches the interface only through the session publisher, and a
 * job removes its file's temporary copy when it ends, unless the queue was destroyed meanwhile.
 */
#include "app/core/FileJobQueue.h"

#include "app/audio/AudioFileDecoder.h"
#include "app/core/FileJobs.h"
#include "app/core/QuotaModel.h"
#include "app/core/TranscriptDelivery.h"
#include "app/platform/Platform.h"
#include "cloud/MonotonicClock.h"
#include "kit/audio/CaptureRate.h"
#include "kit/log/Log.h"
#include "kit/store/SharedStore.h"

namespace {

QString sourceName(AppState::FileDropSource source)
{
    return source == AppState::FileDropSource::menuBar ? QStringLiteral("menuBar") : QStringLiteral("window");
}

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
    // A kind outside the switch falls through to an empty log text.
    return {};
}

} // namespace

FileJobQueue::FileJobQueue(AppState& session)
    : QObject(&session)
    , m_session(session)
    , m_published(session)
{
}

void FileJobQueue::setFileDropTargeted(std::optional<AppState::FileDropSource> source)
{
    // A repeated value emits nothing, so only real changes of the hovered surface notify.
    if (m_fileDropTargeted == source)
        return;
    m_fileDropTargeted = source;
    emit fileDropTargetedChanged();
}

bool FileJobQueue::acceptsFiles() const
{
    if (m_session.isRecording())
        return false;
    // Refused while recording or while a dictation is being transcribed; during a file job's own
    // transcription files are accepted and queue behind it.
    return !(m_session.status().kind == AppState::AppStatus::Kind::transcribing && !m_session.fileJobActive());
}

void FileJobQueue::transcribeFiles(const QList<QUrl>& urls, AppState::FileDropSource source)
{
    const QList<QUrl> accepted = FileJobs::acceptedAudioFiles(urls);
    if (accepted.isEmpty()) {
        // A drop with no audio file still gets a note, a beep and cleanup of every copy it
        // brought, though nothing is queued.
        m_published.setFileNote(FileJobs::notAudioNote());
        qCInfo(lcMeravoxDrop).noquote()
            << QStringLiteral("transcribeFiles refused reason=not-audio count=%1").arg(urls.size());
        m_session.platform().beep->beep();
        for (const QUrl& url : urls)
            FileJobs::removeTemporaryCopy(url);
        return;
    }
    if (!acceptsFiles()) {
        qCInfo(lcMeravoxDrop).noquote()
            << QStringLiteral("transcribeFiles refused reason=busy count=%1").arg(accepted.size());
        m_session.platform().beep->beep();
        // Copies fetched from other applications would otherwise stay in their temporary folder.
        for (const QUrl& url : accepted)
            FileJobs::removeTemporaryCopy(url);
        return;
    }
    qCInfo(lcMeravoxDrop).noquote()
        << QStringLiteral("transcribeFiles accepted=%1 of %2").arg(accepted.size()).arg(urls.size());
    // Appended before the activity check, so a loop already running reads them when its current
    // job ends.
    for (const QUrl& url : accepted)
        queue.append({url, source});
    // A second loop would run two jobs at once; the running one reaches these files.
    if (m_session.fileJobActive())
        return;
    // Marked active before run() starts, so drops arriving while its first job awaits are only
    // queued.
    m_published.setFileJobActive(true);
    run();
}

QCoro::Task<> FileJobQueue::run()
{
    QPointer<FileJobQueue> self(this);
    // The queue is reread after every await, so files added mid-job run in this same loop; a
    // refused quota empties it and the loop ends after that job.
    while (!queue.isEmpty()) {
        const QueuedFile next = queue.takeFirst();
        const std::optional<QString> text = co_await runFileJob(next.url, next.source);
        // The queue was destroyed during the job: nothing of it is touched any more.
        if (!self)
            co_return;
        emit fileJobFinished(next.url, text.value_or(QString()));
    }
    m_published.setFileJobActive(false);
}

QCoro::Task<std::optional<QString>> FileJobQueue::runFileJob(QUrl url, AppState::FileDropSource source)
{
    using AppStatus = AppState::AppStatus;
    using Delivery = AppState::Delivery;
    // The session owns this queue: both go together.
    QPointer<FileJobQueue> self(this);
    AppState& session = m_session;
    SessionPublisher& published = m_published;
    const QString name = FileJobs::fileName(url);
    // Shared ending of failed, refused and finished jobs; a menu bar job raises the popover again
    // so its result is seen. A declined prompt does not use it.
    const auto endJob = [this, &url, source] {
        if (source == AppState::FileDropSource::menuBar)
            emit popoverRequested();
        FileJobs::removeTemporaryCopy(url);
    };
    const auto fail
        = [&published, &name, &endJob](const DecodeError& error) {
              published.setStatus(AppStatus::error(error.description()));
              qCInfo(lcMeravoxDrop).noquote()
                  << QStringLiteral("runFileJob finish error=%1 name=%2").arg(englishText(error), name);
              endJob();
          };

    qCInfo(lcMeravoxDrop).noquote()
        << QStringLiteral("runFileJob start name=%1 source=%2").arg(name, sourceName(source));
    // Clears the previous job's delivery, ceiling and note before anything can fail, so they do
    // not show beside this job's status.
    published.setLastDelivery(Delivery::none);
    published.setStoppedAtCeiling(std::nullopt);
    published.setFileNote(std::nullopt);
    published.setStatus(AppStatus::transcribing());

    // The duration is read before decoding because the quota decision needs it.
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

    // The quota is probed and reloaded here so the decision below uses the current balance.
    co_await session.cloud().probeQuota();
    if (!self)
        co_return std::nullopt;
    QuotaModel& quota = session.quota();
    quota.reload();

    // English-only mode never uses the cloud, so its files proceed up to the longest portion
    // whatever the balance.
    const FileJobs::QuotaDecision decision = FileJobs::decideQuota(
        SharedStore::dictationLanguage() != DictationLanguage::english, quota.availableSeconds(), fileSeconds);
    double limit = decision.seconds;
    switch (decision.kind) {
    case FileJobs::QuotaDecision::Kind::refuse:
        qCInfo(lcMeravoxDrop).noquote() << QStringLiteral("runFileJob quota=refuse");
        // A refusal drops the whole queue and the temporary copies of the files still in it, since
        // they would meet the same balance.
        for (const QueuedFile& queued : std::exchange(queue, {}))
            FileJobs::removeTemporaryCopy(queued.url);
        published.setStatus(AppStatus::error(quota.limitReachedMessage()));
        endJob();
        co_return std::nullopt;
    case FileJobs::QuotaDecision::Kind::ask: {
        qCInfo(lcMeravoxDrop).noquote() << QStringLiteral("runFileJob quota=askPartial allowed=%1 of %2")
                                               .arg(oneDecimal(decision.seconds), oneDecimal(fileSeconds));
        // Armed before the prompt is published and the popover raised, ahead of any answer through
        // answerFilePrompt.
        promptContinuation.arm();
        published.setPendingFilePrompt(AppState::FilePrompt {name, fileSeconds, decision.seconds});
        emit popoverRequested();
        const bool accepted = co_await promptContinuation.wait();
        if (!self)
            co_return std::nullopt;
        published.setPendingFilePrompt(std::nullopt);
        // Declining ends the job quietly: idle status, copy removed, no popover and no transcript.
        if (!accepted) {
            published.setStatus(AppStatus::idle());
            FileJobs::removeTemporaryCopy(url);
            co_return std::nullopt;
        }
        // For example 300 s allowed of a 754 s file gives "First 5:00 of 12:34".
        published.setFileNote(FileJobs::partialNote(decision.seconds, fileSeconds));
        break;
    }
    case FileJobs::QuotaDecision::Kind::proceed:
        qCInfo(lcMeravoxDrop).noquote() << QStringLiteral("runFileJob quota=proceed seconds=%1").arg(oneDecimal(limit));
        break;
    }

    // limit is the file's length or the longest portion on proceed, and the asked-about budget
    // after an accepted prompt.
    Result<std::vector<float>, DecodeError> decoded = co_await AudioFileDecoder::decode(url, limit);
    if (!self)
        co_return std::nullopt;
    if (!decoded) {
        fail(decoded.error());
        co_return std::nullopt;
    }
    std::vector<float> samples = std::move(*decoded);
    // Seconds come from the decoded samples, not the file's stated duration; at 16 kHz 480000
    // samples give 30.0 s.
    const double seconds = double(samples.size()) / captureSampleRate;
    qCInfo(lcMeravoxDrop).noquote()
        << QStringLiteral("runFileJob decoded seconds=%1 name=%2").arg(oneDecimal(seconds), name);

    published.setLastTranscript(QString());
    const double startedAt = MonotonicClock::uptimeSeconds();
    const std::optional<QString> text = co_await session.transcribeAndDeliver(std::move(samples),
        TranscriptionRequest::file(name, seconds <= FileJobs::englishFirstLimitSeconds, seconds, startedAt));
    if (!self)
        co_return std::nullopt;
    // An empty or missing transcript is not copied and the delivery stays none.
    if (text && !text->isEmpty()) {
        TranscriptDelivery::copy(session.platform(), *text);
        published.setLastDelivery(Delivery::copiedFromFile);
    }
    qCInfo(lcMeravoxDrop).noquote() << QStringLiteral("runFileJob finish words=%1 name=%2")
                                           .arg(FileJobs::wordCount(text.value_or(QString())))
                                           .arg(name);
    endJob();
    co_return text;
}

void FileJobQueue::answerFilePrompt(bool accept)
{
    promptContinuation.answer(accept);
}

void FileJobQueue::filePromiseFailed(const QStringList& names)
{
    const AppState::AppStatus::Kind kind = m_session.status().kind;
    // A recording or transcription owns the status, so a failed promise then only beeps instead of
    // replacing it with an error.
    if (kind == AppState::AppStatus::Kind::recording || kind == AppState::AppStatus::Kind::transcribing) {
        m_session.platform().beep->beep();
        return;
    }
    m_published.setStatus(AppState::AppStatus::error(FileJobs::promiseFailureText(names)));
}
