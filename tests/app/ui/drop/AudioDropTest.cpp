// The drag logic of a drop surface: which drags it takes, what it logs, and what it hands on,
// with Qt's drag events sent to the hosting view as the desktop would send them.
#include "app/ui/drop/AudioDropHandler.h"
#include "app/ui/drop/AudioDropHostingView.h"

#include "FileServer.h"
#include "LogCapture.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Builds a file URL under a fixed home path. The file need not exist, because the rules judge the
// name only.
QUrl file(const QString& name)
{
    return QUrl::fromLocalFile(QStringLiteral("/home/user/") + name);
}

// setUrls stores the list as a uri-list, the same form a file manager offers when dragging.
std::unique_ptr<QMimeData> uriList(const QList<QUrl>& urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

// Holds what the event reported after it was sent: whether it was accepted and which action was
// chosen.
struct Outcome {
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// Sends a synthetic drag-enter that offers copy, move and link. An accepting surface must pick
// copy.
Outcome enter(QWidget& target, const QMimeData& data)
{
    QDragEnterEvent event(
        QPoint(10, 10), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &event);
    return {event.isAccepted(), event.dropAction()};
}

// Drop events take a QPointF position, unlike the QPoint used for drag-enter.
Outcome drop(QWidget& target, const QMimeData& data)
{
    QDropEvent event(
        QPointF(10, 10), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &event);
    return {event.isAccepted(), event.dropAction()};
}

// Lists the per-drop download folders in the temporary location. The tests expect none to remain
// after drops that fetch nothing.
QStringList dropFolders()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
        .entryList({QStringLiteral("mvx-drop-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// A hosting view around a content with a label and a text field, which takes drops of its own.
struct Surface {
    // Wraps a label and a text field in the hosting view, and records every handler signal in the
    // fields below. The lambdas capture this, so a Surface must stay where it was built and never
    // be copied or moved.
    Surface()
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->addWidget(new QLabel(QStringLiteral("Meravox")));
        textField = new QTextEdit;
        layout->addWidget(textField);
        view = std::make_unique<AudioDropHostingView>(content);
        view->resize(340, 430);
        AudioDropHandler& handler = view->drop();
        handler.name = QStringLiteral("popover");
        // canAccept reads accepting at drag time, so a case can turn the surface busy after it is
        // built.
        handler.canAccept = [this] { return accepting; };
        QObject::connect(&handler, &AudioDropHandler::targeted, [this](bool on) { targeted.append(on); });
        QObject::connect(&handler, &AudioDropHandler::entered, [this] { ++entered; });
        QObject::connect(&handler, &AudioDropHandler::ended, [this] { ++ended; });
        QObject::connect(&handler, &AudioDropHandler::dropAccepted, [this] { ++dropsAccepted; });
        QObject::connect(
            &handler, &AudioDropHandler::filesDropped, [this](const QList<QUrl>& urls) { files.append(urls); });
        QObject::connect(
            &handler, &AudioDropHandler::promiseFailed, [this](const QStringList& names) { failed.append(names); });
    }

    // The hosting view, kept on the heap for the life of the Surface.
    std::unique_ptr<AudioDropHostingView> view;
    QTextEdit* textField = nullptr;
    bool accepting = true;
    // Each highlight change in order, with true meaning on.
    QList<bool> targeted;
    int entered = 0;
    int ended = 0;
    int dropsAccepted = 0;
    // One entry per filesDropped signal, each holding the URLs of one drop.
    QList<QList<QUrl>> files;
    QList<QStringList> failed;
};

} // namespace

TEST(AudioFileRule, ByExtensionOnly)
{
    // Extensions are compared without regard to case, and only the last one counts:
    // archive.m4a.zip is refused. A trailing dot or no extension is refused too.
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"notes.txt", false},
        {"memo.m4a", true},
        {"clip.mov", true},
        {"VOICE.OPUS", true},
        {"take.Ogg", true},
        {"take.oga", true},
        {"song.mp3", true},
        {"interview.flac", true},
        {"paper.pdf", false},
        {"README", false},
        {"trailing.", false},
        {"archive.m4a.zip", false},
    };
    for (const auto& c : cases) {
        // The same name is judged once as a local file and once as a web link.
        EXPECT_EQ(AudioDropHandler::isAudioFile(file(QString::fromLatin1(c.name))), c.accepted) << c.name;
        // The rule looks at the name, not at a file: links are judged alike.
        EXPECT_EQ(AudioDropHandler::isAudioFile(QUrl(QStringLiteral("https://example.org/a/") + c.name)), c.accepted)
            << c.name;
    }
}

TEST(AudioDrop, EnteringDragsAreJudgedAndLogged)
{
    const struct {
        const char* label;
        bool accepting;
        QList<QUrl> urls;
        bool accepted;
        const char* line;
    } cases[] = {
        {"busy", false, {file(QStringLiteral("memo.m4a"))}, false,
            "Meravox drop: entered surface=popover refused reason=busy"},
        {"text file", true, {file(QStringLiteral("notes.txt"))}, false,
            "Meravox drop: entered surface=popover refused reason=no-audio urls=0 promises=0"},
        {"other scheme", true, {QUrl(QStringLiteral("ftp://example.org/song.mp3"))}, false,
            "Meravox drop: entered surface=popover refused reason=no-audio urls=0 promises=0"},
        {"audio among others", true,
            {file(QStringLiteral("notes.txt")), file(QStringLiteral("memo.m4a")), file(QStringLiteral("clip.MOV"))},
            true, "Meravox drop: entered surface=popover accepted urls=2 promises=0"},
        // A web page is no audio file: a link counts only when its path names one.
        {"web pages", true,
            {QUrl(QStringLiteral("https://example.org/a.pdf")), QUrl(QStringLiteral("http://example.org/b")),
                QUrl(QStringLiteral("https://example.org/news/article.html?id=4"))},
            false, "Meravox drop: entered surface=popover refused reason=no-audio urls=0 promises=0"},
        {"links", true,
            {QUrl(QStringLiteral("https://example.org/a.pdf")), QUrl(QStringLiteral("http://example.org/talk.MP3?x=1")),
                QUrl(QStringLiteral("https://cdn.example.org/v/clip.webm"))},
            true, "Meravox drop: entered surface=popover accepted urls=0 promises=2"},
    };
    // Each case gets a fresh Surface and log capture, so counters and log lines never carry over
    // between cases.
    for (const auto& c : cases) {
        Surface surface;
        surface.accepting = c.accepting;
        LogCapture log(QStringLiteral("Meravox drop: "));
        const auto data = uriList(c.urls);
        // The drag-enter is sent to the text field's viewport, where the desktop would deliver it.
        // It still reaches the handler, so the hosting view takes drags over its children.
        const Outcome outcome = enter(*surface.textField->viewport(), *data);
        EXPECT_EQ(outcome.accepted, c.accepted) << c.label;
        if (c.accepted) {
            EXPECT_EQ(outcome.action, Qt::CopyAction) << c.label;
        }
        // A busy refusal is logged before any URL is judged, so its line has no counts. Otherwise
        // local audio files count as urls and audio links as promises, while the ftp link counts
        // as neither.
        EXPECT_EQ(log.lines(), QStringList {QString::fromUtf8(c.line)}) << c.label;
        // An accepted enter switches the highlight on once and counts one entry. A refused one
        // emits neither.
        EXPECT_EQ(surface.targeted, c.accepted ? QList<bool> {true} : QList<bool> {}) << c.label;
        EXPECT_EQ(surface.entered, c.accepted ? 1 : 0) << c.label;
    }
}

TEST(AudioDrop, DroppedFilesArriveInOrderAndLinksBesideThemAreIgnored)
{
    TemporaryFolder temporary;
    FileServer server;
    ASSERT_TRUE(server.start());
    // The server is set up with a real response only so the test can show that it is never asked
    // for it.
    server.serve(QStringLiteral("/song.mp3"), {200, "ID3", "audio/mpeg", {}, {}});
    Surface surface;
    LogCapture log(QStringLiteral("Meravox drop: "));
    // Files and links are mixed here. Only the two local audio files are handed on, in drop order
    // b.wav then a.ogg, while the text file is dropped.
    const QList<QUrl> urls {file(QStringLiteral("b.wav")), server.url(QStringLiteral("/song.mp3")),
        file(QStringLiteral("notes.txt")), file(QStringLiteral("a.ogg"))};
    const auto data = uriList(urls);

    // Dropped on the text field, which would take the text itself: the surface gets it.
    ASSERT_TRUE(enter(*surface.textField->viewport(), *data).accepted);
    const Outcome dropped = drop(*surface.textField->viewport(), *data);
    EXPECT_TRUE(dropped.accepted);
    EXPECT_EQ(dropped.action, Qt::CopyAction);
    // The text field gets nothing, which proves that the drop stopped at the surface.
    EXPECT_TRUE(surface.textField->toPlainText().isEmpty());

    ASSERT_EQ(surface.files.size(), 1);
    EXPECT_EQ(surface.files[0], (QList<QUrl> {file(QStringLiteral("b.wav")), file(QStringLiteral("a.ogg"))}));
    EXPECT_EQ(surface.dropsAccepted, 1);
    EXPECT_EQ(surface.ended, 1);
    // The highlight goes on at enter and is reported off twice while the drop finishes.
    EXPECT_EQ(surface.targeted, (QList<bool> {true, false, false}));
    // The link is counted as a promise at both enter and perform, yet with local files present it
    // is not fetched.
    EXPECT_EQ(log.lines(),
        (QStringList {QStringLiteral("Meravox drop: entered surface=popover accepted urls=2 promises=1"),
            QStringLiteral("Meravox drop: perform surface=popover urls=2 promises=1")}));

    // The link is never fetched, and no folder is made for it.
    QTest::qWait(200);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(dropFolders().isEmpty());
    EXPECT_TRUE(surface.failed.isEmpty());
}

TEST(AudioDrop, DropWithNothingUsableIsRefused)
{
    Surface surface;
    const auto data = uriList({file(QStringLiteral("notes.txt"))});
    // Calls performDrop directly, without an enter. A drop with no audio is refused and hands
    // nothing on.
    EXPECT_FALSE(surface.view->drop().performDrop(data.get()));
    EXPECT_TRUE(surface.files.isEmpty());

    // A drag that leaves without a drop ends and takes the highlight away.
    const auto audio = uriList({file(QStringLiteral("memo.m4a"))});
    ASSERT_TRUE(enter(*surface.view, *audio).accepted);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(surface.view.get(), &leave);
    // The leading false comes from the refused performDrop above. The enter switches the highlight
    // on, and the leave reports it off twice.
    EXPECT_EQ(surface.targeted, (QList<bool> {false, true, false, false}));
    EXPECT_EQ(surface.ended, 1);
    EXPECT_TRUE(surface.files.isEmpty());
}
