#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Keeps the serialized session in the desktop's secret service (QtKeychain) under
// "com.tamsel.meravox.auth". When no secret service answers, the session lives in this object's
// memory for the rest of the run and is never written anywhere else.
//
// A keyring write can make the keyring daemon prompt for a password, and its prompt grabs the
// keyboard: so every write first asks the Secret Service, without prompting, whether its default
// collection is unlocked, and is kept in memory while it is not (until unlockKeyring() or a later
// write finds it unlocked). Reading a locked keyring prompts as well: at load the store finds out
// first, and reads the keyring only once it is unlocked. Writes can also be held while the user
// dictates.
class SessionStore : public QObject {
    Q_OBJECT

public:
    static constexpr char service[] = "com.tamsel.meravox.auth";
    static constexpr char key[] = "session";

    explicit SessionStore(QObject* parent = nullptr);

    // The stored session, or nothing when none is stored.
    QCoro::Task<std::optional<QByteArray>> load();
    QCoro::Task<> save(QByteArray session);
    QCoro::Task<> clear();

    // True while the session is not kept between runs: no secret service answered, or its
    // keyring is locked.
    bool isMemoryOnly() const { return m_noService || m_keyringLocked; }
    // True while the last look found the keyring locked (or without a default collection); the
    // session waits in memory for it.
    bool isKeyringLocked() const { return m_keyringLocked; }

    // While held, writes wait in memory; releasing runs the latest one.
    void setWritesHeld(bool held);
    bool writesHeld() const { return m_held; }

    // Once a keyring that was locked at load opens, whether the session it holds replaces
    // `inMemory`, the one kept in memory meanwhile (never after a sign-out in this run).
    using StoredSessionPolicy = std::function<bool(const QByteArray& inMemory)>;
    void setStoredSessionPolicy(StoredSessionPolicy preferStored) { m_preferStored = std::move(preferStored); }

    // Looks again (without prompting) and writes what waits when the keyring is now unlocked.
    QCoro::Task<> recheckKeyring();
    // Asks the user, through the keyring's own prompt, to unlock (or create) the keyring, then
    // writes what waits.
    QCoro::Task<> unlockKeyring();

Q_SIGNALS:
    void keyringLockedChanged();
    // The keyring opened and its session replaced the one in memory: load() now answers it.
    void storedSessionAdopted();
    // Internal: a flush that others wait on has ended.
    void flushEnded();

private:
    enum class Pending { none, save, clear };

    QCoro::Task<> flush();
    QCoro::Task<> writeNow(Pending what);
    QCoro::Task<std::optional<QByteArray>> readNow();
    QCoro::Task<> adoptStoredSession();
    void setKeyringLocked(bool locked);
    void fallBackToMemory(const QString& reason);

    std::optional<QByteArray> m_memory;
    Pending m_pending = Pending::none;
    bool m_noService = false;
    bool m_keyringLocked = false;
    bool m_lockLogged = false;
    bool m_held = false;
    bool m_flushing = false;
    bool m_unlocking = false;
    // The keyring was locked at load: what it holds is not known yet.
    bool m_storedUnread = false;
    StoredSessionPolicy m_preferStored;
};
