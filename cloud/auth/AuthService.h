#pragma once

#include "cloud/auth/AccountKind.h"
#include "cloud/auth/AuthClient.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class AccessTokenProvider;
class QTimer;

// The account of this installation. There always is a backend user: the restored session, or a
// fresh anonymous one; the user may sign in with Apple or Google in the browser. Publishes what
// the account view shows and hands the access token to the cloud client. Main thread only; every
// operation is a coroutine that never blocks it.
class AuthService : public QObject {
    Q_OBJECT
    Q_PROPERTY(AccountKind account READ account NOTIFY accountChanged)
    Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY accountEmailChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY displayNameChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY accountChanged)
    Q_PROPERTY(bool isKeyringLocked READ isKeyringLocked NOTIFY keyringLockedChanged)

public:
    // The local-settings key prefix of the fallback display name; the user id follows in upper case.
    static constexpr char displayNameKeyPrefix[] = "mvx.auth.displayName.";
    static constexpr std::chrono::minutes signInTimeout {10};

    // Opens the sign-in page; false when no browser could be started.
    using BrowserOpener = std::function<bool(const QUrl&)>;

    // The process's one instance, created on first use and installed as the cloud client's
    // access-token provider.
    static AuthService& shared();

    // Other instances are for tests; store nullptr keeps the session in the desktop's keyring.
    explicit AuthService(std::shared_ptr<SessionStore> store = nullptr, QObject* parent = nullptr);
    ~AuthService() override;

    AccountKind account() const { return m_account; }
    // Empty when absent.
    QString accountEmail() const { return m_accountEmail; }
    QString displayName() const { return m_displayName; }
    bool isBusy() const { return m_isBusy; }
    QString lastError() const { return m_lastError; }
    bool isSignedIn() const { return !m_account.isAnonymous(); }
    // The session waits in memory because the system keyring is locked: it is lost at quit
    // unless the keyring is unlocked first.
    bool isKeyringLocked() const { return m_client.store().isKeyringLocked(); }

    // The stored session, or else a fresh anonymous one. Never fails; leaves isBusy alone.
    QCoro::Task<> restoreSession();
    // Opens provider's ("apple" or "google") sign-in page in the browser and waits for the
    // callback that handleCallbackURL() receives, for cancelSignIn() or for signInTimeout.
    QCoro::Task<> signIn(QString provider);
    // Ends the wait of signIn() as the user's cancellation.
    void cancelSignIn();
    // True when url is a "meravox://auth-callback" URL, which is then used.
    QCoro::Task<bool> handleCallbackURL(QUrl url);
    QCoro::Task<> signOut();
    QCoro::Task<bool> deleteAccount();
    // The access token of a valid session; empty when there is none.
    QCoro::Task<QString> accessToken();

    // The adapter the cloud client asks for tokens; it does nothing once this object is gone.
    std::shared_ptr<AccessTokenProvider> tokenProvider();

    // Held while the user dictates: a keyring write then could bring up the keyring's prompt, which
    // grabs the keyboard the transcript is typed with.
    void setKeyringWritesHeld(bool held);
    // Looks again, without prompting, whether the keyring was unlocked meanwhile.
    QCoro::Task<> recheckKeyring();
    // The user's deliberate request: the keyring's own prompt unlocks (or creates) it, then the
    // session is written.
    QCoro::Task<> unlockKeyring();

    void setBrowserOpener(BrowserOpener opener);
    void setSignInTimeout(std::chrono::milliseconds timeout);

Q_SIGNALS:
    void accountChanged();
    void accountEmailChanged();
    void displayNameChanged();
    void isBusyChanged();
    void lastErrorChanged();
    void keyringLockedChanged();

private:
    struct SignInWait;

    void publish(const AuthSession& session);
    void clearAccount();
    QCoro::Task<> signInAnonymously();
    void endWait(std::optional<QUrl> callback);

    void setAccount(const AccountKind& account);
    void setAccountEmail(const QString& email);
    void setDisplayName(const QString& name);
    void setBusy(bool busy);
    void setLastError(const QString& error);

    AuthClient m_client;
    AccountKind m_account;
    QString m_accountEmail;
    QString m_displayName;
    bool m_isBusy = false;
    QString m_lastError;
    BrowserOpener m_opener;
    std::chrono::milliseconds m_signInTimeout = signInTimeout;
    std::shared_ptr<SignInWait> m_wait;
};
