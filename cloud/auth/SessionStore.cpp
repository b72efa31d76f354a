#include "SessionStore.h"

#include "log/Log.h"

#include <QCoroSignal>
#include <QObject>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

struct JobDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

// Runs the job to its end. Some backends finish inside start(), before anyone could await the
// signal, hence the flag.
template <typename JobT> QCoro::Task<> run(JobT* job)
{
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, job, [&finished] { finished = true; });
    job->start();
    if (!finished)
        co_await qCoro(job, &QKeychain::Job::finished);
}

template <typename JobT> std::unique_ptr<JobT, JobDeleter> makeJob()
{
    std::unique_ptr<JobT, JobDeleter> job(new JobT(QString::fromLatin1(SessionStore::service)));
    job->setAutoDelete(false);
    // Never a plain-text copy in a settings file.
    job->setInsecureFallback(false);
    job->setKey(QString::fromLatin1(SessionStore::key));
    return job;
}

} // namespace

QCoro::Task<std::optional<QByteArray>> SessionStore::load()
{
    // Copies: this compiler moves from a member named in co_return.
    if (m_memoryOnly)
        co_return std::optional<QByteArray>(m_memory);
    auto job = makeJob<QKeychain::ReadPasswordJob>();
    co_await run(job.get());
    switch (job->error()) {
    case QKeychain::NoError:
        co_return job->textData().toUtf8();
    case QKeychain::EntryNotFound:
        co_return std::nullopt;
    default:
        fallBackToMemory(job->errorString());
        co_return std::optional<QByteArray>(m_memory);
    }
}

QCoro::Task<> SessionStore::save(QByteArray session)
{
    m_memory = session;
    if (m_memoryOnly)
        co_return;
    auto job = makeJob<QKeychain::WritePasswordJob>();
    job->setTextData(QString::fromUtf8(session));
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        fallBackToMemory(job->errorString());
}

QCoro::Task<> SessionStore::clear()
{
    m_memory.reset();
    if (m_memoryOnly)
        co_return;
    auto job = makeJob<QKeychain::DeletePasswordJob>();
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fallBackToMemory(job->errorString());
}

void SessionStore::fallBackToMemory(const QString& reason)
{
    if (m_memoryOnly)
        return;
    m_memoryOnly = true;
    const QString line
        = QStringLiteral("no secret service answers (%1); the account session is kept in memory for this run only");
    qCInfo(lcMeravox).noquote() << line.arg(reason);
}
