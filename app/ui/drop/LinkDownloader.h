#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <vector>

// Fetches links another application dropped (http, https: files it only promises) into a fresh
// temporary "mvx-drop-…" folder, readable by the user only, within a time limit and a size limit.
// Names come from the server or the link, never with a path; two links of one name do not collide.
// Main thread only.
class LinkDownloader : public QObject {
    Q_OBJECT

public:
    explicit LinkDownloader(QObject* parent = nullptr);
    // Abandons the batches still fetching and removes their files.
    ~LinkDownloader() override;

    // An http or https link with a host.
    static bool isLink(const QUrl& url);
    // A reply's Content-Type that may carry audio: audio/*, video/*, application/ogg, or
    // application/octet-stream (and none at all), which say nothing against it.
    static bool isMediaContentType(const QString& contentType);
    // Removes delivered files the receiver does not want, and their folders once empty. Files
    // outside a download folder are left alone.
    static void discard(const QList<QUrl>& files);

    // Starts one batch, which reports once through batchFinished().
    void download(const QList<QUrl>& links);

    // How long a batch may take to arrive.
    std::chrono::milliseconds timeLimit {std::chrono::seconds(30)};
    // A file larger than this is abandoned as not arrived.
    qint64 largestFileBytes = qint64(2) << 30;

signals:
    // `files` arrived and now belong to the receiver (discard() what it does not keep); `missing`
    // names what never arrived, in the order promised; `timedOut` when the time limit ended the
    // batch with something missing.
    void batchFinished(const QList<QUrl>& files, const QStringList& missing, bool timedOut);

private:
    struct Batch;

    QCoro::Task<> fetch(std::shared_ptr<Batch> batch, QUrl url, int promise, QString expectedName);
    QCoro::Task<> finishAfterTimeLimit(std::shared_ptr<Batch> batch);
    void finish(const std::shared_ptr<Batch>& batch, bool byTimeLimit);

    // Batches still fetching, abandoned (their files removed) when the downloader goes away.
    std::vector<std::weak_ptr<Batch>> m_batches;
};
