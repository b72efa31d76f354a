#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

// Writes whole files one job at a time, in the order the jobs were queued, on a background
// thread. Each write is atomic: the file holds either the old or the new content, even after a
// crash or a kill in the middle.
class SerialFileWriter {
public:
    // Produces the content to write, or nothing to skip this job. Runs on the writer's thread.
    using Producer = std::function<std::optional<QByteArray>()>;

    explicit SerialFileWriter(const QString& url, QThread::Priority priority = QThread::LowPriority);
    // Waits for the queued jobs, so the last change of a run still reaches the disk.
    ~SerialFileWriter();
    SerialFileWriter(const SerialFileWriter&) = delete;
    SerialFileWriter& operator=(const SerialFileWriter&) = delete;

    QString url() const { return m_url; }

    // Queues a job; a write error is swallowed (the next job writes the whole file again).
    QFuture<void> write(Producer produce);
    // Queues a job of the caller's own that does its own writing (a merge under a lock); it is
    // skipped, like a write, once the writer is disabled.
    QFuture<void> run(std::function<void()> job);
    // Queues a job after which no job writes any more.
    QFuture<void> disable();
    // Finishes once every job queued before it has run.
    QFuture<void> flushed();

private:
    QFuture<void> enqueue(std::function<void()> job);

    // Touched only by the jobs, which never run at the same time.
    struct Shared {
        bool disabled = false;
    };

    QString m_url;
    std::shared_ptr<Shared> m_shared;
    QThreadPool m_queue; // last: destroyed (and drained) first
};
