// Links dropped from other applications: fetched over real HTTP into a fresh temporary folder,
// within the time limit, with the failures reported by name.
#include "app/ui/drop/AudioDropHandler.h"
#include "app/ui/drop/LinkDownloader.h"
#include "app/ui/drop/PromiseBatch.h"

#include "FileServer.h"
#include "LogCapture.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Uses the canonical path, so comparisons still hold when the temporary location goes through a
// symlink.
QString tempRoot()
{
    return QFileInfo(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).canonicalFilePath();
}

QStringList dropFolders()
{
    return QDir(tempRoot()).entryList({QStringLiteral("mvx-drop-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// Returns an empty array when the file can't be opened, so a missing file fails the content check
// instead of aborting.
QByteArray contentOf(const QUrl& url)
{
    QFile file(url.toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A port nobody listens on.
QUrl unreachable(const QString& path)
{
    // Binding port 0 on loopback gets a free port from the system. Closing the server right away
    // leaves a port where connections are refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

// The handler here is used without a hosting view, and drops go straight to performDrop.
class PromiseDrop : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        handler.name = QStringLiteral("popover");
        QObject::connect(
            &handler, &AudioDropHandler::filesDropped, [this](const QList<QUrl>& urls) { files.append(urls); });
        QObject::connect(
            &handler, &AudioDropHandler::promiseFailed, [this](const QStringList& names) { failed.append(names); });
    }

    // Skips drag events and hands the URLs to the handler the way a finished drop would.
    bool dropLinks(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        return handler.performDrop(&data);
    }

    // Each batch writes one "promise batch" line when it finishes. The test waits up to 20 s for
    // it, longer than the downloads here should take.
    bool waitForBatch() const
    {
        return QTest::qWaitFor(
            [this] { return !log.startingWith(QStringLiteral("Meravox drop: promise batch")).isEmpty(); }, 20000);
    }

    TemporaryFolder temporary;
    FileServer server;
    AudioDropHandler handler;
    // Built after the handler, so it captures every line the handler logs in the test.
    LogCapture log {QStringLiteral("Meravox drop: ")};
    QList<QList<QUrl>> files;
    QList<QStringList> failed;
};

} // namespace

TEST(PromiseBatchRules, FinishesOnceAndNamesWhatIsMissing)
{
    // A batch expects one promise per name, tracked by its position in the list.
    PromiseBatch batch({QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")});
    EXPECT_EQ(batch.expectedCount, 3);
    // receive returns true only when the last outstanding promise settles. A nullopt settles a
    // promise as missing.
    EXPECT_FALSE(batch.receive(0, QUrl::fromLocalFile(QStringLiteral("/tmp/x/a.wav"))));
    EXPECT_FALSE(batch.receive(2, std::nullopt));
    // The server named b otherwise; the promise still counts as kept.
    EXPECT_TRUE(batch.receive(1, QUrl::fromLocalFile(QStringLiteral("/tmp/x/Interview.wav"))));

    // finish yields an outcome only once, so the second call below returns nothing. Missing names
    // keep their batch order.
    const auto outcome = batch.finish(false);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->missing, QStringList {QStringLiteral("c.wav")});
    EXPECT_EQ(outcome->urls.size(), 2);
    EXPECT_FALSE(outcome->timedOut);
    EXPECT_FALSE(batch.finish(true).has_value());

    // The time limit counts as timed out only when something is missing.
    PromiseBatch complete({QStringLiteral("a.wav")});
    complete.receive(0, QUrl::fromLocalFile(QStringLiteral("/tmp/x/a.wav")));
    // A complete batch is not timed out even if the time limit ended it.
    EXPECT_FALSE(complete.finish(true)->timedOut);
    PromiseBatch late({QStringLiteral("a.wav")});
    EXPECT_TRUE(late.finish(true)->timedOut);

    // Two links of one name are two promises: one arriving does not keep the other.
    PromiseBatch sameName({QStringLiteral("download.mp3"), QStringLiteral("download.mp3")});
    sameName.receive(1, QUrl::fromLocalFile(QStringLiteral("/tmp/x/download.mp3")));
    EXPECT_EQ(sameName.finish(true)->missing, QStringList {QStringLiteral("download.mp3")});
}

TEST_F(PromiseDrop, LinksArriveInAFreshFolderUnderSafeNames)
{
    server.serve(QStringLiteral("/media/speech.wav"), {200, "RIFF-speech", "audio/wav", {}, {}});
    // The name from the server's attachment header wins over the URL's name, and the query ?id=7
    // plays no part.
    server.serve(QStringLiteral("/get/recording.wav"),
        {200, "RIFF-named", "audio/wav", "attachment; filename=\"Interview 1.wav\"", {}});
    // The header's path and leading-dot name are not used: the file is named from the URL instead,
    // as track.wav.
    server.serve(QStringLiteral("/evil/track.wav"),
        {200, "RIFF-track", "audio/wav", "attachment; filename=\"../../.bashrc.wav\"", {}});
    // Named without an extension by the server: the type supplies one.
    server.serve(QStringLiteral("/live/now.mp3"), {200, "ID3-stream", "audio/mpeg", "inline; filename=stream", {}});
    server.serve(QStringLiteral("/other/speech.wav"), {200, "RIFF-second", "audio/wav", {}, {}});

    ASSERT_TRUE(dropLinks({server.url(QStringLiteral("/media/speech.wav")),
        server.url(QStringLiteral("/get/recording.wav?id=7")), server.url(QStringLiteral("/evil/track.wav")),
        server.url(QStringLiteral("/live/now.mp3")), server.url(QStringLiteral("/other/speech.wav"))}));
    ASSERT_TRUE(waitForBatch());

    ASSERT_EQ(files.size(), 1);
    // QMap sorts by name, so the comparison below does not depend on which download finished
    // first.
    QMap<QString, QByteArray> received;
    QSet<QString> folders;
    for (const QUrl& url : files[0]) {
        const QFileInfo info(url.toLocalFile());
        received.insert(info.fileName(), contentOf(url));
        folders.insert(info.absolutePath());
    }
    // Two links of the same name both arrive, whichever comes first keeping the plain name.
    EXPECT_EQ(QStringList(received.keys()),
        (QStringList {QStringLiteral("Interview 1.wav"), QStringLiteral("speech-2.wav"), QStringLiteral("speech.wav"),
            QStringLiteral("stream.mp3"), QStringLiteral("track.wav")}));
    EXPECT_EQ(received.value(QStringLiteral("Interview 1.wav")), "RIFF-named");
    EXPECT_EQ(received.value(QStringLiteral("track.wav")), "RIFF-track");
    EXPECT_EQ(received.value(QStringLiteral("stream.mp3")), "ID3-stream");
    // Either speech.wav may arrive first and keep the plain name, so the contents are compared as
    // a set.
    EXPECT_EQ((QSet<QByteArray> {
                  received.value(QStringLiteral("speech.wav")), received.value(QStringLiteral("speech-2.wav"))}),
        (QSet<QByteArray> {"RIFF-speech", "RIFF-second"}));
    // All files share one folder, and its name and parent are checked against the temporary root.
    ASSERT_EQ(folders.size(), 1);
    const QFileInfo folder(*folders.begin());
    EXPECT_TRUE(folder.fileName().startsWith(QStringLiteral("mvx-drop-")));
    EXPECT_EQ(QFileInfo(folder.absolutePath()).canonicalFilePath(), tempRoot());
    // Private to the user.
    const QFile::Permissions permissions = QFile::permissions(folder.absoluteFilePath());
    EXPECT_TRUE(permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_FALSE(permissions.testAnyFlags(QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther));
    // Exactly the five files are there, counting hidden entries, so no partial download or
    // dot-file was left.
    EXPECT_EQ(
        QDir(folder.absoluteFilePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 5);
    EXPECT_TRUE(failed.isEmpty());

    EXPECT_EQ(log.startingWith(QStringLiteral("Meravox drop: promise batch")),
        QStringList {QStringLiteral("Meravox drop: promise batch surface=popover arrived=5 missing=0 timedOut=false")});
    // The names are handed on joined by ", " in arrival order, so they are sorted before
    // comparing.
    const QStringList handedOn = log.startingWith(QStringLiteral("Meravox drop: onFiles surface=popover names="));
    ASSERT_EQ(handedOn.size(), 1);
    QStringList names = handedOn[0]
                            .mid(QStringLiteral("Meravox drop: onFiles surface=popover names=").size())
                            .split(QStringLiteral(", "));
    names.sort();
    EXPECT_EQ(names, QStringList(received.keys()));
}

TEST_F(PromiseDrop, FailedAndUnwantedDownloadsLeaveNothingBehind)
{
    // A 1000-byte limit makes big.wav (5000 bytes) fail. article.mp3 stays under the limit but
    // fails because its type is HTML.
    handler.downloader().largestFileBytes = 1000;
    // A web page behind a link that looks like audio: its body is never written.
    server.serve(QStringLiteral("/article.mp3"), {200, QByteArray(900, '<'), "text/html; charset=utf-8", {}, {}});
    server.serve(QStringLiteral("/big.wav"), {200, QByteArray(5000, 'x'), "audio/wav", {}, {}});
    server.serve(QStringLiteral("/podcast.ogg"), {200, "OggS-podcast", "application/ogg", {}, {}});
    server.serve(QStringLiteral("/b/download.mp3"), {200, "ID3-b", "audio/mpeg", {}, {}});

    // Worked outcome: missing.mp3 and a/download.mp3 are not served, gone.ogg points at a closed
    // port, and podcast.ogg and b/download.mp3 arrive. That gives 2 arrived and 5 failed.
    ASSERT_TRUE(dropLinks({server.url(QStringLiteral("/article.mp3")), server.url(QStringLiteral("/missing.mp3")),
        server.url(QStringLiteral("/big.wav")), unreachable(QStringLiteral("/gone.ogg")),
        server.url(QStringLiteral("/podcast.ogg")), server.url(QStringLiteral("/a/download.mp3")),
        server.url(QStringLiteral("/b/download.mp3"))}));
    ASSERT_TRUE(waitForBatch());

    // Two links of one name are told apart: the one that failed is named, the other arrived.
    ASSERT_EQ(files.size(), 1);
    QStringList names;
    for (const QUrl& url : files[0])
        names.append(QFileInfo(url.toLocalFile()).fileName());
    names.sort();
    EXPECT_EQ(names, (QStringList {QStringLiteral("download.mp3"), QStringLiteral("podcast.ogg")}));
    // All failures come in one report, named in drop order.
    EXPECT_EQ(failed,
        (QList<QStringList> {{QStringLiteral("article.mp3"), QStringLiteral("missing.mp3"), QStringLiteral("big.wav"),
            QStringLiteral("gone.ogg"), QStringLiteral("download.mp3")}}));
    EXPECT_EQ(log.startingWith(QStringLiteral("Meravox drop: promise batch")),
        QStringList {QStringLiteral("Meravox drop: promise batch surface=popover arrived=2 missing=5 timedOut=false")});
    const QDir folder(QFileInfo(files[0][0].toLocalFile()).absolutePath());
    // The folder holds only the two arrived files, with no remains of the failed ones.
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
    // Discarding the handed-on files removes them and the folder they emptied.
    LinkDownloader::discard(files[0]);
    EXPECT_TRUE(dropFolders().isEmpty()) << dropFolders().join(' ').toStdString();
}

TEST_F(PromiseDrop, AnUnwantedDownloadIsDeletedWithItsFolder)
{
    // A server that names an audio link's file as a document.
    server.serve(QStringLiteral("/paper.mp3"),
        {200, "%PDF-1.4", "application/octet-stream", "attachment; filename=paper.pdf", {}});

    // The file arrives but is named as a document, so it is neither handed on nor reported as
    // failed, and its folder is removed.
    ASSERT_TRUE(dropLinks({server.url(QStringLiteral("/paper.mp3"))}));
    ASSERT_TRUE(waitForBatch());

    EXPECT_TRUE(files.isEmpty());
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_TRUE(dropFolders().isEmpty()) << dropFolders().join(' ').toStdString();
}

TEST_F(PromiseDrop, TheTimeLimitHandsOnWhatArrived)
{
    // The limit is far shorter than the 20 s delay on late.wav, so the batch must end by timing
    // out.
    handler.downloader().timeLimit = 1500ms;
    server.serve(QStringLiteral("/quick.wav"), {200, "RIFF-quick", "audio/wav", {}, {}});
    server.serve(QStringLiteral("/late.wav"), {200, "RIFF-late", "audio/wav", {}, 20s});

    ASSERT_TRUE(dropLinks({server.url(QStringLiteral("/quick.wav")), server.url(QStringLiteral("/late.wav"))}));
    ASSERT_TRUE(waitForBatch());

    EXPECT_EQ(log.startingWith(QStringLiteral("Meravox drop: promise batch")),
        QStringList {QStringLiteral("Meravox drop: promise batch surface=popover arrived=1 missing=1 timedOut=true")});
    ASSERT_EQ(files.size(), 1);
    ASSERT_EQ(files[0].size(), 1);
    EXPECT_EQ(QFileInfo(files[0][0].toLocalFile()).fileName(), QStringLiteral("quick.wav"));
    EXPECT_EQ(failed, (QList<QStringList> {{QStringLiteral("late.wav")}}));

    // The abandoned download leaves nothing in the folder beside the file handed on.
    const QDir folder(QFileInfo(files[0][0].toLocalFile()).absolutePath());
    // The abandoned download may take a moment to be cleaned up, so the folder is polled for up to
    // 5 s until only quick.wav remains.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                == QStringList {QStringLiteral("quick.wav")};
        },
        5000))
        << folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString();
    // Waiting again shows that the late download never produces a second delivery or failure
    // report.
    QTest::qWait(300);
    EXPECT_EQ(files.size(), 1);
    EXPECT_EQ(failed.size(), 1);
}

// discard must delete only inside mvx-drop- folders of the temporary location. A folder with that
// name prefix elsewhere is left alone.
TEST(LinkDownloaderDiscard, RemovesDownloadsButNeverTheUsersFiles)
{
    TemporaryFolder temporary;
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString download = temp + QStringLiteral("/mvx-drop-test");
    const QString user = TestHome::path() + QStringLiteral("/Music");
    // Looks like a download folder, but is not in the temporary folder.
    const QString lookalike = user + QStringLiteral("/mvx-drop-mine");
    for (const QString& folder : {download, user, lookalike})
        ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList files {download + QStringLiteral("/notes.txt"), user + QStringLiteral("/notes.txt"),
        lookalike + QStringLiteral("/notes.txt")};
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QList<QUrl> urls;
    for (const QString& path : files)
        urls.append(QUrl::fromLocalFile(path));

    // The temporary download file goes, and its folder, now empty, is removed too. Both files
    // under the user's folders stay.
    LinkDownloader::discard(urls);
    EXPECT_FALSE(QFile::exists(files[0]));
    EXPECT_FALSE(QFileInfo::exists(download)) << "an emptied download folder goes too";
    EXPECT_TRUE(QFile::exists(files[1]));
    EXPECT_TRUE(QFile::exists(files[2]));
}
