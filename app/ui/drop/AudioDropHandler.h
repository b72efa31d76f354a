#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class PromiseBatch;
class QMimeData;
class QNetworkReply;

// The drop logic one surface shares with the others: which drags carry audio, the log lines,
// and the files it hands on. A drag's text/uri-list may hold the user's own files (file://),
// used as they are, and links (http, https) that stand for files another application only
// promises: those are fetched into a fresh temporary "mvx-drop-…" folder within a time limit.
// Main thread only.
class AudioDropHandler : public QObject {
    Q_OBJECT

public:
    explicit AudioDropHandler(QObject* parent = nullptr);
    ~AudioDropHandler() override;

    // What a drag carries that this handler can use.
    struct Contents {
        // The user's audio files, in drag order.
        QList<QUrl> audioURLs;
        // Links to fetch, unfiltered: their type is known only once they arrive.
        QList<QUrl> promises;
    };

    // Ogg, Opus and OGA by name; no extension never; otherwise an extension whose type is audio or video.
    static bool isAudioFile(const QUrl& url);
    static Contents read(const QMimeData* data);

    // The surface's drag events; the actions answer whether the drag may be dropped (copy) or not.
    Qt::DropAction dragEntered(const QMimeData* data);
    Qt::DropAction dragUpdated(const QMimeData* data);
    void dragExited();
    void dragEnded();
    // True when the drop carried something usable.
    bool performDrop(const QMimeData* data);

    // Fields in declaration order; the owner sets them.
    QString name = QStringLiteral("?");
    std::function<bool()> canAccept = [] { return true; };
    std::function<void(bool)> onTargeted;
    std::function<void()> onDragEntered;
    std::function<void()> onDragEnded;
    std::function<void()> onDropAccepted;
    std::function<void(const QList<QUrl>&)> onFiles;
    std::function<void(const QStringList&)> onPromiseFailed;

    // How long promised files may take to arrive.
    std::chrono::milliseconds promiseTimeLimit {std::chrono::seconds(30)};
    // A promised file larger than this is abandoned as not arrived.
    qint64 largestDownloadBytes = qint64(2) << 30;

private:
    struct Batch;

    void receivePromises(const QList<QUrl>& promises);
    QCoro::Task<> fetch(std::shared_ptr<Batch> batch, QUrl url, QString expectedName);
    QCoro::Task<> finishAfterTimeLimit(std::shared_ptr<Batch> batch);
    void finish(const std::shared_ptr<Batch>& batch, bool byTimeLimit);

    // Batches still fetching, abandoned (their files removed) when the handler goes away.
    std::vector<std::weak_ptr<Batch>> m_batches;
};
