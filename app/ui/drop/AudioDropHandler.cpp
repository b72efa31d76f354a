/*
 * Sorts a drag's URL list into local audio files and links to fetch, and answers each drag step
 * with a Qt::DropAction. The surface feeds its drag events in and hears back through signals.
 * Local files go straight out through filesDropped. Links go to the owned LinkDownloader, whose
 * batchFinished comes back to receiveLinks, which emits filesDropped for the audio that arrived
 * and promiseFailed for what did not. canAccept is asked on enter and move, not on drop. Each step
 * logs a line with the surface's name.
 */
#include "app/ui/drop/AudioDropHandler.h"

#include "app/core/FileJobs.h"
#include "app/ui/drop/LinkDownloader.h"
#include "kit/log/Log.h"

#include <QMimeData>
#include <QPointer>

#include <algorithm>

namespace {

void logLine(const QString& line)
{
    qCInfo(lcMeravoxDrop).noquote() << line;
}

} // namespace

AudioDropHandler::AudioDropHandler(QObject* parent)
    : QObject(parent)
    , m_downloader(new LinkDownloader(this))
{
    // Finished link batches come back into this handler through receiveLinks.
    connect(m_downloader, &LinkDownloader::batchFinished, this, &AudioDropHandler::receiveLinks);
}

AudioDropHandler::~AudioDropHandler() = default;

LinkDownloader& AudioDropHandler::downloader() const
{
    // Created in the constructor with this handler as its Qt parent, so the reference is valid for
    // the handler's whole life.
    return *m_downloader;
}

bool AudioDropHandler::isAudioFile(const QUrl& url)
{
    return FileJobs::isAcceptedAudioFile(url);
}

AudioDropHandler::Contents AudioDropHandler::read(const QMimeData* data)
{
    Contents contents;
    // Null data or a drag without URLs gives empty Contents, which every caller treats as a
    // refusal.
    if (data == nullptr || !data->hasUrls())
        return contents;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            if (isAudioFile(url))
                contents.audioURLs.append(url);
        } else if (LinkDownloader::isLink(url) && isAudioFile(url)) {
            // A link to a web page is no audio file: only a path that names one counts.
            contents.promises.append(url);
        }
    }
    return contents;
}

Qt::DropAction AudioDropHandler::dragEntered(const QMimeData* data)
{
    // An empty std::function accepts. When it is set and answers false, the drag is refused before
    // its contents are read.
    if (canAccept && !canAccept()) {
        logLine(QStringLiteral("entered surface=%1 refused reason=busy").arg(name));
        return Qt::IgnoreAction;
    }
    const Contents contents = read(data);
    if (contents.audioURLs.isEmpty() && contents.promises.isEmpty()) {
        logLine(QStringLiteral("entered surface=%1 refused reason=no-audio urls=0 promises=0").arg(name));
        return Qt::IgnoreAction;
    }
    logLine(QStringLiteral("entered surface=%1 accepted urls=%2 promises=%3")
                .arg(name)
                .arg(contents.audioURLs.size())
                .arg(contents.promises.size()));
    // targeted(true) comes only after acceptance, so a refused drag never marks the surface.
    emit targeted(true);
    emit entered();
    return Qt::CopyAction;
}

Qt::DropAction AudioDropHandler::dragUpdated(const QMimeData* data)
{
    // Repeats the enter checks without logging, since this runs on every move.
    if (canAccept && !canAccept())
        return Qt::IgnoreAction;
    const Contents contents = read(data);
    return contents.audioURLs.isEmpty() && contents.promises.isEmpty() ? Qt::IgnoreAction : Qt::CopyAction;
}

void AudioDropHandler::dragExited()
{
    emit targeted(false);
}

void AudioDropHandler::dragEnded()
{
    emit targeted(false);
    emit ended();
}

bool AudioDropHandler::performDrop(const QMimeData* data)
{
    // These are emitted before the contents are read, so they fire even when the drop then turns
    // out to carry nothing and returns false.
    emit targeted(false);
    emit dropAccepted();
    const Contents contents = read(data);
    logLine(QStringLiteral("perform surface=%1 urls=%2 promises=%3")
                .arg(name)
                .arg(contents.audioURLs.size())
                .arg(contents.promises.size()));
    // The user's own files win; links dragged along with them are ignored.
    if (!contents.audioURLs.isEmpty()) {
        // The user's files go out at once; links answer later through receiveLinks.
        emit filesDropped(contents.audioURLs);
        return true;
    }
    if (!contents.promises.isEmpty()) {
        m_downloader->download(contents.promises);
        return true;
    }
    return false;
}

void AudioDropHandler::receiveLinks(const QList<QUrl>& files, const QStringList& missing, bool timedOut)
{
    QList<QUrl> accepted;
    QList<QUrl> rejected;
    // Delivered files are checked again by name, because the server may have named a file
    // otherwise than the link did. Those that fail the check go to rejected.
    std::partition_copy(
        files.begin(), files.end(), std::back_inserter(accepted), std::back_inserter(rejected), isAudioFile);
    logLine(QStringLiteral("promise batch surface=%1 arrived=%2 missing=%3 timedOut=%4")
                .arg(name)
                .arg(accepted.size())
                .arg(missing.size())
                .arg(timedOut ? QStringLiteral("true") : QStringLiteral("false")));
    // A receiver of filesDropped may delete this handler. The guard then skips promiseFailed,
    // while discard still runs because it is static and uses only the local list.
    QPointer<AudioDropHandler> self(this);
    if (!accepted.isEmpty()) {
        QStringList names;
        for (const QUrl& url : accepted)
            names.append(url.fileName());
        logLine(QStringLiteral("onFiles surface=%1 names=%2").arg(name, names.join(QStringLiteral(", "))));
        emit filesDropped(accepted);
    }
    if (self && !missing.isEmpty())
        emit promiseFailed(missing);
    // discard removes only files inside a download's own temporary folder.
    LinkDownloader::discard(rejected);
}
