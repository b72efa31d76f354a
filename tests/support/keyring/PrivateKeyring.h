#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A private D-Bus session bus (no service activation) with its own gnome-keyring-daemon, made
// this process's session bus, and a dbus-monitor that records every Secret Service method called
// on it. Keyring files live in the test's XDG_DATA_HOME. Everything ends with the object.
//
// Qt and libsecret connect to the session bus once per process: start() before anything in the
// test touches D-Bus.
class PrivateKeyring {
public:
    enum class Collection {
        // A fresh account: no keyring at all, a write would ask for a new keyring's password.
        none,
        // The login keyring exists and is locked (a desktop that does not unlock it at login).
        locked,
        // Unlocked at login.
        unlocked,
    };

    PrivateKeyring() = default;
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    // Why it cannot run here (for REQUIRE_TEST_TOOLS), or empty.
    static QString missing();

    // False (with a test failure) when the bus, the daemon or the monitor does not start.
    // storedSession: kept in the keyring (where QtKeychain keeps the account session) while it
    // was unlocked, as by an earlier run.
    bool start(Collection collection, const QByteArray& storedSession = {});
    QString address() const { return m_address; }

    // Unlocks the login keyring with its password and no prompt, as the user would in another
    // program (python3-dbus, gnome-keyring's own interface for that).
    bool unlockElsewhere();

    // The Secret Service methods called so far, in order ("ReadAlias", "CreateItem", "Prompt"...).
    // Waits until the monitor has seen everything sent before this call.
    QStringList calls();
    // Waits until `method` has been called (or the limit passes).
    bool waitForCall(const QString& method, int timeoutMs = 20000);

private:
    bool startDaemon(const QString& password);
    bool store(const QByteArray& session);
    void stop(QProcess& process);

    QProcess m_bus;
    QProcess m_daemon;
    QProcess m_monitor;
    QString m_address;
    QString m_monitorLog;
    int m_syncs = 0;
};
