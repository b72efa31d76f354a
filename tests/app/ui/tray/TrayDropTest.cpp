// Files dropped on the popover, through the program's wiring, become file jobs from the menu
// bar; links are fetched first, and what was fetched is gone once its job is done.
#include "TraySession.h"

#include "FileServer.h"
#include "LogCapture.h"
#include "app/core/FileJobQueue.h"
#include "app/ui/drop/AudioDropHandler.h"
#include "app/ui/drop/AudioDropHostingView.h"
#include "app/ui/tray/StatusPopover.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A drop is sent only when the enter event was accepted, as in a real drag; a refused enter
// returns false without one.
bool sendDrop(QWidget& target, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
    return drop.isAccepted();
}

// Fetched links land in temporary folders named mvx-drop-*, so an empty list means every fetched
// copy and its folder was removed.
QStringList dropFolders()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
        .entryList({QStringLiteral("mvx-drop-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array, which callers assert against.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TrayDrop : public testing::Test {
protected:
    // Drops go to the popover's host widget, the surface the drop handler listens on.
    QWidget& surface() const { return session.controller->popover().host(); }

    bool waitForJobs(const QSignalSpy& finished, int count) const
    {
        // Both conditions are needed: the finished count can be reached while the session still
        // marks a job active; the timeout is 60 seconds.
        return QTest::qWaitFor([&] { return finished.size() >= count && !session.state->fileJobActive(); }, 60000);
    }

    TraySession session;
    // Only log lines carrying this prefix are captured, so the expectations below list all drop
    // logging.
    LogCapture log {QStringLiteral("Meravox drop: ")};
};

} // namespace

TEST_F(TrayDrop, DroppedFilesBecomeFileJobsFromTheMenuBar)
{
    // One and two seconds of tone reach the fake cloud as 16000 and 32000 samples, 16000 per
    // second.
    const QString first = session.makeTone(QStringLiteral("first.wav"), 1);
    const QString second = session.makeTone(QStringLiteral("second.flac"), 2);
    QSignalSpy finished(&session.state->fileJobs(), &FileJobQueue::fileJobFinished);
    ASSERT_FALSE(session.controller->isPopoverShown());

    ASSERT_TRUE(sendDrop(surface(), {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
    // The job is marked active as soon as the drop is accepted, before any transcription finishes.
    EXPECT_TRUE(session.controller->fileJobActive());
    EXPECT_EQ(session.controller->iconSymbol(), QStringLiteral("waveform.circle"));
    ASSERT_TRUE(waitForJobs(finished, 2));

    EXPECT_EQ(finished[0][0].toUrl(), QUrl::fromLocalFile(first));
    EXPECT_EQ(finished[0][1].toString(), QStringLiteral("heard 16000 samples"));
    EXPECT_EQ(finished[1][0].toUrl(), QUrl::fromLocalFile(second));
    EXPECT_EQ(finished[1][1].toString(), QStringLiteral("heard 32000 samples"));
    // Both files are logged with source=menuBar, in drop order.
    EXPECT_EQ(log.startingWith(QStringLiteral("Meravox drop: runFileJob start")),
        (QStringList {QStringLiteral("Meravox drop: runFileJob start name=first.wav source=menuBar"),
            QStringLiteral("Meravox drop: runFileJob start name=second.flac source=menuBar")}));
    // A job from the menu bar shows its result in the popover.
    EXPECT_TRUE(session.controller->isPopoverShown());
    EXPECT_FALSE(session.controller->fileJobActive());
    EXPECT_EQ(session.controller->iconSymbol(), QStringLiteral("MenuBarIcon"));
    // The user's own files stay.
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
}

TEST_F(TrayDrop, WhileRecordingEveryDropIsRefusedAsBusy)
{
    const QString audio = session.makeTone(QStringLiteral("memo.wav"), 1);
    session.state->start(true);
    ASSERT_TRUE(session.state->isRecording());

    EXPECT_FALSE(sendDrop(surface(), {QUrl::fromLocalFile(audio)}));
    // Refusal happens at the enter event, so that single log line is all that is written and no
    // drop is sent.
    EXPECT_EQ(log.lines(), QStringList {QStringLiteral("Meravox drop: entered surface=popover refused reason=busy")});
    EXPECT_FALSE(session.state->fileJobActive());
    EXPECT_FALSE(session.state->fileJobs().fileDropTargeted().has_value());
    session.state->discard();

    // A drag that is taken highlights the popover's surface for the session.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(audio)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&surface(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    // An accepted enter marks the popover's surface as the drop target, and the leave event clears
    // it.
    EXPECT_EQ(session.state->fileJobs().fileDropTargeted(), AppState::FileDropSource::menuBar);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&surface(), &leave);
    EXPECT_FALSE(session.state->fileJobs().fileDropTargeted().has_value());
}

TEST_F(TrayDrop, FetchedAudioIsTranscribedAndThenRemoved)
{
    FileServer server;
    ASSERT_TRUE(server.start());
    // A tone of 1.5 seconds, served over HTTP, should reach the cloud as 24000 samples.
    const QByteArray wav = fileBytes(session.makeTone(QStringLiteral("source.wav"), 1.5));
    ASSERT_FALSE(wav.isEmpty());
    server.serve(QStringLiteral("/recordings/interview.wav"), {200, wav, "audio/wav", {}, {}});
    QSignalSpy finished(&session.state->fileJobs(), &FileJobQueue::fileJobFinished);

    ASSERT_TRUE(sendDrop(surface(), {server.url(QStringLiteral("/recordings/interview.wav"))}));
    ASSERT_TRUE(waitForJobs(finished, 1));

    const QUrl received = finished[0][0].toUrl();
    const QFileInfo file(received.toLocalFile());
    EXPECT_EQ(file.fileName(), QStringLiteral("interview.wav"));
    // The fetched copy keeps the URL's file name inside a mvx-drop- folder.
    EXPECT_TRUE(QFileInfo(file.absolutePath()).fileName().startsWith(QStringLiteral("mvx-drop-")));
    EXPECT_EQ(finished[0][1].toString(), QStringLiteral("heard 24000 samples"));
    EXPECT_EQ(session.transcribeCalls, 1);
    EXPECT_EQ(log.startingWith(QStringLiteral("Meravox drop: onFiles")),
        QStringList {QStringLiteral("Meravox drop: onFiles surface=popover names=interview.wav")});
    // The job removed the copy and its folder.
    EXPECT_FALSE(file.exists());
    // Both the copy and its folder are gone once the job finishes.
    EXPECT_FALSE(QFileInfo::exists(file.absolutePath()));
    EXPECT_TRUE(dropFolders().isEmpty());
}

TEST_F(TrayDrop, PromisedFilesThatNeverCameAreNamedToTheUser)
{
    FileServer server;
    ASSERT_TRUE(server.start());
    server.serve(QStringLiteral("/slides.pdf"), {200, "%PDF-1.4", "application/pdf", {}, {}});

    ASSERT_TRUE(sendDrop(surface(),
        {server.url(QStringLiteral("/slides.pdf")), server.url(QStringLiteral("/talk.mp3")),
            server.url(QStringLiteral("/notes/part%202.ogg"))}));
    // The wait ends on an error status, not on a finished job; no job starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.state->status().isError(); }, 20000));

    // The two URLs the server never answered are named, with part%202 shown decoded as "part 2".
    EXPECT_EQ(session.state->status().message,
        QStringLiteral("“talk.mp3, part 2.ogg” never arrived from the app it was dragged from."));
    EXPECT_FALSE(session.state->fileJobActive());
    EXPECT_TRUE(dropFolders().isEmpty());
}

TEST_F(TrayDrop, FetchedFilesRefusedByABusySessionAreRemoved)
{
    FileServer server;
    ASSERT_TRUE(server.start());
    // The served entry carries a 300 ms value, so recording can start while the fetch is still
    // running.
    server.serve(QStringLiteral("/memo.wav"), {200, "RIFF-memo", "audio/wav", {}, std::chrono::milliseconds(300)});
    const QString own = session.makeTone(QStringLiteral("own.wav"), 1);

    ASSERT_TRUE(sendDrop(surface(), {server.url(QStringLiteral("/memo.wav"))}));
    // The user starts a dictation while the file is still on its way.
    session.state->start(true);
    ASSERT_TRUE(session.state->isRecording());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !log.startingWith(QStringLiteral("Meravox drop: transcribeFiles refused")).isEmpty(); }, 10000));

    EXPECT_EQ(log.startingWith(QStringLiteral("Meravox drop: transcribeFiles refused")),
        QStringList {QStringLiteral("Meravox drop: transcribeFiles refused reason=busy count=1")});
    // The busy refusal is marked by a single beep, and the fetched copy's folder is removed all
    // the same.
    EXPECT_EQ(session.fake.beep->count, 1);
    EXPECT_TRUE(dropFolders().isEmpty());
    session.state->discard();

    // The user's own files are never removed, refused or not.
    session.state->start(true);
    // Emitting filesDropped directly hands over a local file with no fetch; it is refused with a
    // second beep, yet the file stays.
    emit session.controller->filesDropped({QUrl::fromLocalFile(own)});
    EXPECT_EQ(session.fake.beep->count, 2);
    EXPECT_TRUE(QFile::exists(own));
    session.state->discard();
}
