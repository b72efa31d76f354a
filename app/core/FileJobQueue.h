#pragma once

#include "app/core/AppState.h"
#include "app/core/FilePromptWaiter.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>

// The session's file jobs: dropped or chosen audio files, one after another, through the
// dictation pipeline without pasting or contributing; each transcript ends on the clipboard.
// Part of the session: it shows its progress through the session's published state. The drop
// surfaces bind to it directly.
class FileJobQueue : public QObject {
    Q_OBJECT
    // A file drag hovers over that surface.
    Q_PROPERTY(std::optional<AppState::FileDropSource> fileDropTargeted READ fileDropTargeted WRITE setFileDropTargeted
            NOTIFY fileDropTargetedChanged)

public:
    struct QueuedFile {
        QUrl url;
        AppState::FileDropSource source = AppState::FileDropSource::window;
    };

    explicit FileJobQueue(AppState& session);

    // Whether the drop surfaces may take files now; files dropped during a file job are queued.
    bool acceptsFiles() const;
    void transcribeFiles(const QList<QUrl>& urls, AppState::FileDropSource source);
    // The transcript of one file (also on the clipboard), or nothing; called by the queue loop.
    QCoro::Task<std::optional<QString>> runFileJob(QUrl url, AppState::FileDropSource source);
    // The user's answer to the session's pending file prompt; closing the popover answers false.
    void answerFilePrompt(bool accept);
    // Files promised by another application that never arrived.
    void filePromiseFailed(const QStringList& names);

    std::optional<AppState::FileDropSource> fileDropTargeted() const { return m_fileDropTargeted; }
    void setFileDropTargeted(std::optional<AppState::FileDropSource> source);

    // The files waiting behind the running job.
    QList<QueuedFile> queue;
    // The job waiting for the answer to the pending file prompt.
    FilePromptWaiter promptContinuation;

signals:
    // After each file job; text is empty when the job produced none (see the session's status).
    void fileJobFinished(const QUrl& url, const QString& text);
    // The popover should come to the front: a file prompt waits, or a tray file job ended.
    void popoverRequested();
    void fileDropTargetedChanged();

private:
    QCoro::Task<> run();

    AppState& m_session;
    SessionPublisher& m_published;
    std::optional<AppState::FileDropSource> m_fileDropTargeted;
};
