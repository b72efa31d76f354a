#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class LinkDownloader;
class QMimeData;

// The drop logic one surface shares with the others: which drags carry audio, the log lines,
// and the files it hands on. A drag's text/uri-list may hold the user's own files (file://),
// used as they are, and links (http, https) that stand for files another application only
// promises: the LinkDownloader fetches those. Main thread only.
class AudioDropHandler : public QObject {
    Q_OBJECT

public:
    explicit AudioDropHandler(QObject* parent = nullptr);
    ~AudioDropHandler() override;

    // What a drag carries that this handler can use.
    struct Contents {
        // The user's audio files, in drag order.
        QList<QUrl> audioURLs;
        // Links to fetch whose path names an audio or video file; the server's type is checked
        // before the body is fetched.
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

    // The surface's name in the log lines.
    QString name = QStringLiteral("?");
    // Asked on every drag event (a query, not a notification): false refuses drags, as while the
    // session is busy. Unset accepts.
    std::function<bool()> canAccept;
    // Its time and size limits are the owner's to set.
    LinkDownloader& downloader() const;

signals:
    // The surface is (or stops being) the target of an accepted drag.
    void targeted(bool on);
    // An accepted drag came in; the drag ended without a drop; a drop came.
    void entered();
    void ended();
    void dropAccepted();
    // Audio files to transcribe: the user's own, or links that arrived (those in a temporary folder).
    void filesDropped(const QList<QUrl>& urls);
    // Names of promised files that never arrived.
    void promiseFailed(const QStringList& names);

private:
    void receiveLinks(const QList<QUrl>& files, const QStringList& missing, bool timedOut);

    LinkDownloader* m_downloader;
};
