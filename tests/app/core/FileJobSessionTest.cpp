/*
 * Runs whole file jobs through AppState and its FileJobQueue against a local FakeBackend, a fake
 * platform and a stub English recognizer. It then checks status, clipboard, history, prompts,
 * beeps and backend requests. The fixture starts the backend, sets the interface to English and
 * the language mode to am, and builds AppState with no microphone, a history file under the test
 * home and the local English transcriber. Each test queues local files, mostly audio written by
 * soxTone, then waits for fileJobActive to turn false before checking results. TearDown destroys
 * AppState before stopping the backend.
 */
#include "app/audio/NoMicrophone.h"
#include "app/core/AppState.h"
#include "app/core/FileJobQueue.h"
#include "app/core/FileJobs.h"
#include "app/core/LocalEnglishReadiness.h"

#include "ExternalTool.h"
#include "FakeBackend.h"
#include "RunTask.h"
#include "TestHome.h"
#include "app/audio/Recorder.h"
#include "app/english/EnglishRecognizer.h"
#include "app/english/LocalEnglishTranscriber.h"
#include "app/history/TranscriptionHistory.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/QuotaSnapshot.h"
#include "kit/store/SharedStore.h"
#include "platform/FakePlatform.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// An English engine that hears three confident words in any utterance and counts the utterances
// (not the half second of silence of the readiness probe).
class ConfidentRecognizer : public EnglishRecognizer {
public:
    explicit ConfidentRecognizer(std::shared_ptr<std::atomic<int>> utterances)
        : m_utterances(std::move(utterances))
    {
    }
    // A probe is exactly 8000 zero samples, half a second at 16 kHz. It gets no words and is not
    // counted.
    Result<std::vector<RecognizedWord>, LocalError> recognize(const EnglishModel&, std::span<const qint16> pcm) override
    {
        const bool probe = pcm.size() == 8000 && std::all_of(pcm.begin(), pcm.end(), [](qint16 s) { return s == 0; });
        if (probe)
            return std::vector<RecognizedWord> {};
        // Every other call counts as one utterance, and the tests read the total through the
        // shared counter.
        ++*m_utterances;
        return std::vector<RecognizedWord> {
            {QStringLiteral("please"), 0.95}, {QStringLiteral("call"), 0.95}, {QStringLiteral("me"), 0.95}};
    }

private:
    std::shared_ptr<std::atomic<int>> m_utterances;
};

// Writes arbitrary bytes under a given name, for files that must fail as audio. A failed open
// fails the current test, but the path is still returned.
QString writeText(const QString& path, const QByteArray& content)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// JSON body for a quota probe reply, with the tier fixed at free and the given limit and remaining
// seconds.
QByteArray quotaReply(int limit, int remaining)
{
    return QStringLiteral(R"({"quota":{"tier":"free","limit_seconds":%1,"remaining_seconds":%2}})")
        .arg(limit)
        .arg(remaining)
        .toUtf8();
}

class FileJobSession : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        backend.useAsBackend();
        InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
        // Language mode am sends files to the cloud lane by default. One test switches to Amharic
        // with English first.
        SharedStore::store().setString(SharedStore::Key::languageMode.key(), QStringLiteral("am"));
        dir = TestHome::path() + QStringLiteral("/files");
        QDir().mkpath(dir);

        AppState::Collaborators collaborators;
        collaborators.platform = fake.platform.get();
        collaborators.recorder = std::make_unique<NoMicrophone>(); // file jobs never record
        collaborators.history
            = std::make_unique<TranscriptionHistory>(TestHome::path() + QStringLiteral("/history.json"));
        collaborators.englishTranscriber = &english;
        collaborators.relaunch = [] { return false; };
        collaborators.observeWake = false;
        state = std::make_unique<AppState>(std::move(collaborators));
        // Counts popover requests, so tests can check that one drop opens the popover once,
        // whatever the number of files.
        QObject::connect(&state->fileJobs(), &FileJobQueue::popoverRequested, [this] { ++popoverOpened; });
    }

    void TearDown() override
    {
        // AppState goes before the backend stops, so none of its work is left facing a stopped
        // server.
        state.reset();
        backend.stop();
    }

    QString file(const QString& name) const { return dir + QLatin1Char('/') + name; }

    bool waitUntilIdle() const
    {
        // Spins the event loop for up to 120000 ms so queued work and replies can run; false means
        // the job never finished.
        return QTest::qWaitFor([this] { return !state->fileJobActive(); }, 120000);
    }

    FakeBackend backend;
    FakePlatform fake;
    // Declared before english, so it exists when the recognizer is built. It is shared because the
    // transcriber owns the recognizer and the test still needs to read the count.
    std::shared_ptr<std::atomic<int>> englishUtterances = std::make_shared<std::atomic<int>>(0);
    LocalEnglishTranscriber english {std::make_unique<ConfidentRecognizer>(englishUtterances)};
    // Declared after the fake and the transcriber it points to, so it is built after them and
    // would be destroyed before them.
    std::unique_ptr<AppState> state;
    QString dir;
    int popoverOpened = 0;
};

QUrl local(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

} // namespace

TEST_F(FileJobSession, TranscribesTheAudioOfADropAndLeavesItOnTheClipboard)
{
    const QString text = writeText(file(QStringLiteral("notes.txt")), "not audio");
    const QString audio = soxTone(file(QStringLiteral("speech.flac")), 3);
    QSignalSpy finished(&state->fileJobs(), &FileJobQueue::fileJobFinished);

    // The text file is skipped and only the flac is queued. While the job runs, further drops are
    // still accepted.
    state->fileJobs().transcribeFiles({local(text), local(audio)}, AppState::FileDropSource::menuBar);
    EXPECT_TRUE(state->fileJobActive());
    EXPECT_TRUE(state->fileJobs().acceptsFiles()) << "further drops are queued during a file job";
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_EQ(state->status(), AppState::AppStatus::idle());
    EXPECT_EQ(fake.beep->count, 0);
    ASSERT_EQ(finished.size(), 1);
    // One finished signal, carrying the audio URL and the transcript, which the fake backend
    // starts with samples:.
    EXPECT_EQ(finished[0][0].toUrl(), local(audio));
    const QString transcript = finished[0][1].toString();
    EXPECT_TRUE(transcript.startsWith(QStringLiteral("samples:"))) << transcript.toStdString();
    EXPECT_EQ(state->lastTranscript(), transcript);
    EXPECT_EQ(fake.clipboard->text(), transcript);
    // A file result is copied, not pasted, with no beep and no note.
    EXPECT_EQ(state->lastDelivery(), AppState::Delivery::copiedFromFile);
    EXPECT_FALSE(state->fileNote().has_value());
    EXPECT_EQ(popoverOpened, 1);

    ASSERT_FALSE(state->transcriptions().isEmpty());
    const TranscriptionEntry entry = state->transcriptions().first();
    EXPECT_EQ(entry.text, transcript);
    EXPECT_EQ(entry.sourceFileName, QStringLiteral("speech.flac"));
    EXPECT_EQ(entry.lane, TranscriptionEntry::Lane::cloud);
    // The history entry records the 3 s length, the cloud lane and the file name.
    EXPECT_NEAR(entry.durationSeconds, 3.0, 0.01);
    EXPECT_EQ(backend.requests(FakeBackend::Call::transcribe).size(), 1u);
    // A file is never offered for training.
    EXPECT_TRUE(backend.requests(FakeBackend::Call::clipUpload).empty());
    // The user's own file is left in place.
    EXPECT_TRUE(QFile::exists(audio));

    // The performance report arrives after the job ends, so it is waited for separately; its flow
    // is file.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !backend.requests(FakeBackend::Call::performanceEvent).empty(); }));
    const auto report = backend.requests(FakeBackend::Call::performanceEvent).front().json.value_or(QJsonObject());
    EXPECT_EQ(report.value(QStringLiteral("flow")).toString(), QStringLiteral("file"));
}

TEST_F(FileJobSession, RefusedDropsBeepAndQueueNothing)
{
    const QString text = writeText(file(QStringLiteral("notes.txt")), "not audio");
    const QString audio = soxTone(file(QStringLiteral("tone.flac")), 1);

    // A drop with no audio sets the note and beeps once, and no job starts.
    state->fileJobs().transcribeFiles({local(text)}, AppState::FileDropSource::window);
    EXPECT_EQ(state->fileNote(), QStringLiteral("That isn't an audio file."));
    EXPECT_EQ(fake.beep->count, 1);
    EXPECT_FALSE(state->fileJobActive());

    // A dictation being transcribed: the drop is refused, and nothing reaches the backend.
    static_cast<SessionPublisher&>(*state).setStatus(AppState::AppStatus::transcribing());
    EXPECT_FALSE(state->fileJobs().acceptsFiles());
    state->fileJobs().transcribeFiles({local(audio)}, AppState::FileDropSource::window);
    EXPECT_EQ(fake.beep->count, 2);
    EXPECT_FALSE(state->fileJobActive());
    EXPECT_TRUE(state->fileJobs().queue.isEmpty());

    // An error status left from earlier does not block new files.
    static_cast<SessionPublisher&>(*state).setStatus(AppState::AppStatus::error(QStringLiteral("earlier")));
    EXPECT_TRUE(state->fileJobs().acceptsFiles());
}

TEST_F(FileJobSession, PartialAllowanceAsksOnceAndHonoursTheAnswer)
{
    // 330 seconds remain of 600, so a 600 s file is more than the 329 usable and the job waits on
    // a prompt.
    backend.setReply(FakeBackend::Call::quotaProbe, FakeBackend::Reply::raw(200, quotaReply(600, 330)));
    const QString audio = soxTone(file(QStringLiteral("lecture.flac")), 600);

    // Declined: back to idle, no note, nothing sent.
    state->fileJobs().transcribeFiles({local(audio)}, AppState::FileDropSource::window);
    ASSERT_TRUE(QTest::qWaitFor([this] { return state->pendingFilePrompt().has_value(); }, 30000));
    const AppState::FilePrompt prompt = *state->pendingFilePrompt();
    EXPECT_EQ(prompt.fileName, QStringLiteral("lecture.flac"));
    EXPECT_NEAR(prompt.fileSeconds, 600, 0.01);
    EXPECT_EQ(prompt.allowedSeconds, 329);
    EXPECT_EQ(popoverOpened, 1);
    state->fileJobs().answerFilePrompt(false);
    // The second answer comes when no prompt is pending and must change nothing, so the declined
    // job stays declined.
    state->fileJobs().answerFilePrompt(true);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(state->status(), AppState::AppStatus::idle());
    EXPECT_FALSE(state->fileNote().has_value());
    EXPECT_FALSE(state->pendingFilePrompt().has_value());
    EXPECT_TRUE(backend.requests(FakeBackend::Call::transcribe).empty());

    // Accepted: only the first 329 s go out, and the note says so.
    state->fileJobs().transcribeFiles({local(audio)}, AppState::FileDropSource::window);
    ASSERT_TRUE(QTest::qWaitFor([this] { return state->pendingFilePrompt().has_value(); }, 30000));
    state->fileJobs().answerFilePrompt(true);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(state->status(), AppState::AppStatus::idle());
    EXPECT_EQ(state->fileNote(), QStringLiteral("First 5:29 of 10:00"));
    size_t sent = 0;
    for (const auto& request : backend.requests(FakeBackend::Call::transcribe))
        sent += request.audio ? request.audio->samples.size() : 0;
    // The samples sent at 16 kHz, summed over every request, come to within half a second of 329
    // s.
    EXPECT_NEAR(double(sent) / 16000.0, 329.0, 0.5);
    ASSERT_FALSE(state->transcriptions().isEmpty());
    EXPECT_NEAR(state->transcriptions().first().durationSeconds, 329.0, 0.01);
}

TEST_F(FileJobSession, NoBalanceRefusesAndDropsTheQueueRemovingOnlyReceivedCopies)
{
    // A balance of 1 leaves nothing usable, so the first file is refused.
    backend.setReply(FakeBackend::Call::quotaProbe, FakeBackend::Reply::raw(200, quotaReply(180, 1)));
    const QString dropFolder
        = QDir::tempPath() + QStringLiteral("/mvx-drop-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(QDir().mkpath(dropFolder));
    // As the drop handler does for the folders it makes.
    FileJobs::rememberTemporaryFolder(dropFolder);
    const QString received = soxTone(dropFolder + QStringLiteral("/received.flac"), 1);
    const QString alsoReceived = soxTone(dropFolder + QStringLiteral("/queued.flac"), 1);
    const QString own = soxTone(file(QStringLiteral("own.flac")), 1);

    state->fileJobs().transcribeFiles(
        {local(received), local(alsoReceived), local(own)}, AppState::FileDropSource::menuBar);
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_EQ(state->status(),
        AppState::AppStatus::error(
            QStringLiteral("You've used today's free minutes. Create an account in Settings for 7 minutes a day.")));
    // The refusal drops the whole queue, and nothing is sent.
    EXPECT_TRUE(state->fileJobs().queue.isEmpty());
    EXPECT_TRUE(backend.requests(FakeBackend::Call::transcribe).empty());
    // Both received copies are removed, and with them their registered folder; the file from the
    // user's own folder stays.
    EXPECT_FALSE(QFile::exists(received));
    EXPECT_FALSE(QFile::exists(alsoReceived));
    EXPECT_FALSE(QDir(dropFolder).exists());
    EXPECT_TRUE(QFile::exists(own));
    EXPECT_EQ(popoverOpened, 1);
    // Clears the folder in case the removal checked above did not happen.
    QDir(dropFolder).removeRecursively();
}

TEST_F(FileJobSession, UnreadableOrVanishedFilesFailAndTheQueueGoesOn)
{
    // 4000 bytes of x under an mp3 name cannot be decoded, and gone.wav is never created.
    const QString broken = writeText(file(QStringLiteral("broken.mp3")), QByteArray(4000, 'x'));
    const QString gone = file(QStringLiteral("gone.wav"));
    const QString good = soxTone(file(QStringLiteral("good.flac")), 2);
    QList<AppState::AppStatus> statuses;
    // Every status is recorded, since each error is replaced by later ones.
    QObject::connect(state.get(), &AppState::statusChanged, [&] { statuses << state->status(); });

    state->fileJobs().transcribeFiles({local(broken), local(gone), local(good)}, AppState::FileDropSource::window);
    ASSERT_TRUE(waitUntilIdle());

    const QList<AppState::AppStatus> errors = [&] {
        QList<AppState::AppStatus> found;
        for (const auto& s : statuses)
            if (s.isError())
                found << s;
        return found;
    }();
    // Each bad file leaves its own error in order. The good file still runs, ending at idle with a
    // single history entry.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0].message, QStringLiteral("Can't read “broken.mp3” — check that it is an audio file."));
    EXPECT_TRUE(errors[1].message.contains(QStringLiteral("gone.wav"))) << errors[1].message.toStdString();
    EXPECT_EQ(state->status(), AppState::AppStatus::idle());
    ASSERT_EQ(state->transcriptions().size(), 1);
    EXPECT_EQ(state->transcriptions().first().sourceFileName, QStringLiteral("good.flac"));
}

TEST_F(FileJobSession, PromiseFailureShowsTheNamesUnlessBusy)
{
    // From idle, the names show as an error with no beep.
    state->fileJobs().filePromiseFailed({QStringLiteral("a.m4a"), QStringLiteral("b.mp3")});
    EXPECT_EQ(state->status(),
        AppState::AppStatus::error(QStringLiteral("“a.m4a, b.mp3” never arrived from the app it was dragged from.")));
    EXPECT_EQ(fake.beep->count, 0);

    // While busy, the status stays as it is and a beep is the only sign.
    static_cast<SessionPublisher&>(*state).setStatus(AppState::AppStatus::transcribing());
    state->fileJobs().filePromiseFailed({QStringLiteral("c.wav")});
    EXPECT_EQ(state->status(), AppState::AppStatus::transcribing());
    EXPECT_EQ(fake.beep->count, 1);
}

TEST_F(FileJobSession, OnlyShortFilesMayBeTranscribedInEnglishOnThisComputerFirst)
{
    SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharicEnglish);
    SharedStore::setValue(SharedStore::Key::fastEnglishFirst, true);
    // Waits until the local English engine is ready; its readiness probe is answered with no words
    // and not counted.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return state->englishReadiness().state() == AppState::LocalEnglishState::ready(); }, 30000));
    const QString shortFile = soxTone(file(QStringLiteral("short.flac")), 90);
    const QString longFile = soxTone(file(QStringLiteral("long.flac")), 121);

    state->fileJobs().transcribeFiles({local(shortFile)}, AppState::FileDropSource::window);
    ASSERT_TRUE(waitUntilIdle());
    // The opening, heard as English, then the whole file.
    EXPECT_EQ(englishUtterances->load(), 2);
    EXPECT_TRUE(backend.requests(FakeBackend::Call::transcribe).empty());
    ASSERT_EQ(state->transcriptions().size(), 1);
    EXPECT_EQ(state->transcriptions().first().lane, TranscriptionEntry::Lane::localEnglish);
    EXPECT_EQ(state->lastDelivery(), AppState::Delivery::copiedFromFile);
    EXPECT_EQ(fake.clipboard->text(), state->lastTranscript());

    state->fileJobs().transcribeFiles({local(longFile)}, AppState::FileDropSource::window);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(englishUtterances->load(), 2);
    // The 121 s file skips the local engine, so the count stays at 2, and it goes to the cloud as
    // three transcribe requests.
    EXPECT_EQ(backend.requests(FakeBackend::Call::transcribe).size(), 3u);
    ASSERT_EQ(state->transcriptions().size(), 2);
    EXPECT_EQ(state->transcriptions().first().lane, TranscriptionEntry::Lane::cloud);
    EXPECT_EQ(state->transcriptions().first().sourceFileName, QStringLiteral("long.flac"));
}

TEST_F(FileJobSession, FileThatVanishesDuringItsJobEndsInTheDecoderText)
{
    const QString audio = soxTone(file(QStringLiteral("fleeting.flac")), 2);
    // Gone after its length was read, while the allowance is being checked.
    FakeBackend::Reply probe = FakeBackend::Reply::json(200, {});
    probe.onReceived = [audio] { QFile::remove(audio); };
    backend.setReply(FakeBackend::Call::quotaProbe, probe);

    state->fileJobs().transcribeFiles({local(audio)}, AppState::FileDropSource::window);
    ASSERT_TRUE(waitUntilIdle());
    // Failing to decode a file that has since vanished gives the same text as an unreadable file,
    // and nothing is sent or saved.
    EXPECT_EQ(state->status(),
        AppState::AppStatus::error(QStringLiteral("Can't read “fleeting.flac” — check that it is an audio file.")));
    EXPECT_TRUE(backend.requests(FakeBackend::Call::transcribe).empty());
    EXPECT_TRUE(state->transcriptions().isEmpty());
}

TEST_F(FileJobSession, YesterdaysExhaustedBalanceDoesNotRefuseToday)
{
    // A stored free-tier snapshot of 180 and 0, dated a day ago. It must not count as today's
    // balance, so the job runs with no prompt and no refusal.
    QuotaSnapshot::merge(
        QStringLiteral("free"), 180, 0, std::nullopt, std::nullopt, QDateTime::currentDateTime().addDays(-1));
    const QString audio = soxTone(file(QStringLiteral("today.flac")), 2);

    state->fileJobs().transcribeFiles({local(audio)}, AppState::FileDropSource::window);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(state->status(), AppState::AppStatus::idle());
    EXPECT_FALSE(state->pendingFilePrompt().has_value());
    EXPECT_EQ(backend.requests(FakeBackend::Call::transcribe).size(), 1u);
}
