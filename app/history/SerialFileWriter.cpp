#include "app/history/SerialFileWriter.h"

#include <QPromise>
#include <QSaveFile>

SerialFileWriter::SerialFileWriter(const QString& url, QThread::Priority priority)
    : m_url(url)
    , m_shared(std::make_shared<Shared>())
{
    m_queue.setObjectName(QStringLiteral("app.meravox.serialFileWriter"));
    m_queue.setMaxThreadCount(1);
    m_queue.setThreadPriority(priority);
}

SerialFileWriter::~SerialFileWriter()
{
    m_queue.waitForDone();
}

QFuture<void> SerialFileWriter::enqueue(std::function<void()> job)
{
    // A promise of our own rather than QtConcurrent::run: waiting on a QtConcurrent future may run
    // a job that has not started yet on the waiting thread, ahead of the jobs before it.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    m_queue.start([promise, job = std::move(job)] {
        job();
        promise->finish();
    });
    return future;
}

QFuture<void> SerialFileWriter::write(Producer produce)
{
    // The job keeps the state it needs, so it still runs correctly after the writer is gone.
    return enqueue([url = m_url, shared = m_shared, produce = std::move(produce)] {
        if (shared->disabled)
            return;
        const std::optional<QByteArray> data = produce();
        if (!data)
            return;
        QSaveFile file(url);
        if (!file.open(QIODevice::WriteOnly))
            return;
        if (file.write(*data) != data->size()) {
            file.cancelWriting();
            return;
        }
        file.commit();
    });
}

QFuture<void> SerialFileWriter::run(std::function<void()> job)
{
    return enqueue([shared = m_shared, job = std::move(job)] {
        if (!shared->disabled)
            job();
    });
}

QFuture<void> SerialFileWriter::disable()
{
    return enqueue([shared = m_shared] { shared->disabled = true; });
}

QFuture<void> SerialFileWriter::flushed()
{
    return enqueue([] {});
}
