/*
 * Keeps the session bytes in m_memory and mirrors them to the keyring through QtKeychain jobs,
 * with m_pending naming the one write still owed. save and clear only record the newest value and
 * call flush. flush loops while something is owed and checks the Secret Service before each write.
 * It stops when a prompt would be needed, when writes are held, while the keyring is being
 * unlocked, or once no service answers. recheckKeyring and unlockKeyring restart flush when the
 * collection is found unlocked, and a failing keychain job turns the store memory-only for the
 * rest of the run.
 */
#include "SessionStore.h"

#include "cloud/auth/SecretServiceKeyring.h"
#include "kit/log/Log.h"

#include <QCoroSignal>
#include <QPointer>

#include <qt6keychain/keychain.h>

#include <memory>
#include <utility>

namespace {

struct JobDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

// Runs the job to its end. Some backends finish inside start(), before anyone could await the
// signal, hence the flag.
template <typename JobT> QCoro::Task<> run(JobT* job)
{
    bool finished = false;
    // The connection's context is the job, so it ends with the job; the captured flag lives in
    // this frame, which outlasts the job's finished signal because run awaits it.
    QObject::connect(job, &QKeychain::Job::finished, job, [&finished] { finished = true; });
    job->start();
    if (!finished)
        co_await qCoro(job, &QKeychain::Job::finished);
}

template <typename JobT> std::unique_ptr<JobT, JobDeleter> makeJob()
{
    std::unique_ptr<JobT, JobDeleter> job(new JobT(QString::fromLatin1(SessionStore::service)));
    // Auto-delete is off so the unique_ptr decides when the job goes, and error() can still be
    // read after finished.
    job->setAutoDelete(false);
    // Never a plain-text copy in a settings file.
    job->setInsecureFallback(false);
    job->setKey(QString::fromLatin1(SessionStore::key));
    return job;
}

bool needsPrompt(SecretServiceKeyring::State state)
{
    // Both states make the next write prompt: locked asks for the password, missing asks for a new
    // keyring's password.
    return state == SecretServiceKeyring::State::locked || state == SecretServiceKeyring::State::missing;
}

} // namespace

SessionStore::SessionStore(QObject* parent)
    : QObject(parent)
{
}

// Answers m_memory without touching the keyring when no service answers, a write is owed or a
// locked keyring is still unread; otherwise it looks at the collection first and reads only when
// no prompt would be needed.
QCoro::Task<std::optional<QByteArray>> SessionStore::load()
{
    // What waits for the keyring is newer than what the keyring holds. Copies: this compiler
    // moves from a member named in co_return.
    if (m_noService || m_pending != Pending::none || m_storedUnread)
        co_return std::optional<QByteArray>(m_memory);
    QPointer<SessionStore> self(this);
    const SecretServiceKeyring::State state = co_await SecretServiceKeyring::defaultCollectionState();
    // The store may be destroyed while awaiting; then no member is touched and no session is
    // answered.
    if (!self)
        co_return std::nullopt;
    // A locked keyring is not read because reading would prompt; m_storedUnread makes the next
    // flush that finds it unlocked adopt what it holds.
    if (state == SecretServiceKeyring::State::locked) {
        m_storedUnread = true;
        setKeyringLocked(true);
        co_return std::optional<QByteArray>(m_memory);
    }
    // Without a default collection nothing was ever stored.
    if (state == SecretServiceKeyring::State::missing)
        co_return std::optional<QByteArray>(m_memory);
    co_return co_await readNow();
}

QCoro::Task<std::optional<QByteArray>> SessionStore::readNow()
{
    QPointer<SessionStore> self(this);
    auto job = makeJob<QKeychain::ReadPasswordJob>();
    co_await run(job.get());
    if (!self)
        co_return std::nullopt;
    // EntryNotFound means no stored session, not a failure; any other error turns the store
    // memory-only and answers whatever memory holds.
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

QCoro::Task<> SessionStore::adoptStoredSession()
{
    QPointer<SessionStore> self(this);
    // Cleared before the read, so flush does not call this again even when the read fails.
    m_storedUnread = false;
    const std::optional<QByteArray> stored = co_await readNow();
    // A clear requested meanwhile, as by a sign-out, wins over the stored session.
    if (!self || !stored || m_noService || m_pending == Pending::clear)
        co_return;
    // Without a policy, or with nothing in memory, the stored session replaces memory; when the
    // policy keeps the in-memory one, m_pending stays set and the next loop turn writes it over
    // the stored one.
    if (m_memory && m_preferStored && !m_preferStored(*m_memory))
        co_return;
    m_memory = stored;
    // The adopted session is what the keyring already holds, so no write is owed.
    m_pending = Pending::none;
    qCInfo(lcMeravox) << "the system keyring is unlocked; using the account session it keeps";
    Q_EMIT storedSessionAdopted();
}

QCoro::Task<> SessionStore::save(QByteArray session)
{
    // Memory changes at once, so load() answers the new session even while the write waits.
    m_memory = session;
    m_pending = Pending::save;
    co_await flush();
}

QCoro::Task<> SessionStore::clear()
{
    m_memory.reset();
    m_pending = Pending::clear;
    co_await flush();
}

void SessionStore::setWritesHeld(bool held)
{
    if (m_held == held)
        return;
    m_held = held;
    if (!held && m_pending != Pending::none)
        // Nobody awaits it: the write ends on its own.
        flush();
}

QCoro::Task<> SessionStore::flush()
{
    // Only one flush runs at a time; later callers wait for flushEnded, and the running loop picks
    // up their newer m_pending because it checks again on each turn.
    if (m_flushing) {
        // The running flush writes the newest session before it ends.
        co_await qCoro(this, &SessionStore::flushEnded);
        co_return;
    }
    QPointer<SessionStore> self(this);
    m_flushing = true;
    // Example: a clear arriving while a save is being written sets m_pending to clear; the next
    // turn deletes the entry, so the keyring ends with the newest request.
    while ((m_pending != Pending::none || m_storedUnread) && !m_held && !m_noService && !m_unlocking) {
        const SecretServiceKeyring::State state = co_await SecretServiceKeyring::defaultCollectionState();
        if (!self)
            co_return;
        // Breaking leaves m_pending set, so the write waits in memory for recheckKeyring,
        // unlockKeyring or the next save or clear.
        if (needsPrompt(state)) {
            setKeyringLocked(true);
            break;
        }
        // With no Secret Service at all QtKeychain may still have another backend; it fails
        // without prompting when it has none.
        setKeyringLocked(false);
        if (m_storedUnread) {
            // What the keyring kept from an earlier run comes first.
            co_await adoptStoredSession();
            if (!self)
                co_return;
            continue;
        }
        // std::exchange clears m_pending before the write, so a save arriving during the write
        // sets it again and the loop runs once more.
        co_await writeNow(std::exchange(m_pending, Pending::none));
        if (!self)
            co_return;
    }
    // With no service nothing will ever be written, so what was owed is dropped; m_memory still
    // holds the session.
    if (m_noService) {
        m_pending = Pending::none;
        m_storedUnread = false;
    }
    m_flushing = false;
    Q_EMIT flushEnded();
}

QCoro::Task<> SessionStore::writeNow(Pending what)
{
    QPointer<SessionStore> self(this);
    if (what == Pending::save) {
        auto job = makeJob<QKeychain::WritePasswordJob>();
        // Writes what memory holds now, not what it held at save, so a save that arrived meanwhile
        // is the one written.
        job->setTextData(QString::fromUtf8(m_memory.value_or(QByteArray())));
        co_await run(job.get());
        if (self && job->error() != QKeychain::NoError)
            fallBackToMemory(job->errorString());
    } else if (what == Pending::clear) {
        auto job = makeJob<QKeychain::DeletePasswordJob>();
        co_await run(job.get());
        // Deleting an entry that is not there counts as done.
        if (self && job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
            fallBackToMemory(job->errorString());
    }
}

QCoro::Task<> SessionStore::recheckKeyring()
{
    // Nothing to do unless a look found the keyring locked; a running flush or unlock looks on its
    // own.
    if (!m_keyringLocked || m_flushing || m_unlocking)
        co_return;
    QPointer<SessionStore> self(this);
    const SecretServiceKeyring::State state = co_await SecretServiceKeyring::defaultCollectionState();
    if (!self || needsPrompt(state))
        co_return;
    setKeyringLocked(false);
    co_await flush();
}

QCoro::Task<> SessionStore::unlockKeyring()
{
    if (m_noService || m_unlocking)
        co_return;
    QPointer<SessionStore> self(this);
    // While set, flush writes nothing, so no write can race the keyring's own prompt.
    m_unlocking = true;
    qCInfo(lcMeravox) << "asking to unlock the system keyring";
    const SecretServiceKeyring::State state = co_await SecretServiceKeyring::askToUnlock();
    if (!self)
        co_return;
    m_unlocking = false;
    // A dismissed prompt leaves m_keyringLocked as it was, and the session keeps waiting in
    // memory.
    if (needsPrompt(state)) {
        qCInfo(lcMeravox) << "the system keyring stays locked";
        co_return;
    }
    setKeyringLocked(false);
    co_await flush();
}

void SessionStore::setKeyringLocked(bool locked)
{
    if (m_keyringLocked == locked)
        return;
    m_keyringLocked = locked;
    // m_lockLogged limits the log line to once per store, however often the lock state changes.
    if (locked && !m_lockLogged) {
        m_lockLogged = true;
        qCInfo(lcMeravox) << "the system keyring is locked; the account session is kept in memory until it is unlocked";
    }
    Q_EMIT keyringLockedChanged();
}

void SessionStore::fallBackToMemory(const QString& reason)
{
    // Only the first failure logs and switches; the store never leaves memory-only mode
    // afterwards.
    if (m_noService)
        return;
    m_noService = true;
    const QString line
        = QStringLiteral("no secret service answers (%1); the account session is kept in memory for this run only");
    qCInfo(lcMeravox).noquote() << line.arg(reason);
    // Once nothing is written the lock no longer matters, so isKeyringLocked turns false and
    // listeners are told.
    if (m_keyringLocked) {
        m_keyringLocked = false;
        Q_EMIT keyringLockedChanged();
    }
}
