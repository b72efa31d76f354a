#pragma once

#include "cloud/auth/AuthError.h"
#include "cloud/auth/AuthSession.h"
#include "cloud/auth/SessionStore.h"
#include "kit/core/Result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>

#include <memory>
#include <optional>

// The client of the backend's auth service (project base + "/auth/v1"): anonymous sign-in, the
// OAuth code flow with PKCE, refresh, the current user and sign-out. It holds the one current
// session and keeps it in the SessionStore. Main thread only.
class AuthClient : public QObject {
    Q_OBJECT

public:
    static constexpr char redirectURL[] = "meravox://auth-callback";
    // A session this close to its expiry is refreshed before use and does not count until it is.
    static constexpr qint64 validityMarginSeconds = 30;

    explicit AuthClient(std::shared_ptr<SessionStore> store, QObject* parent = nullptr);

    SessionStore& store() const { return *m_store; }

    enum class Scope { global, local };

    QCoro::Task<Result<AuthSession, AuthError>> signInAnonymously();

    // The page to open in the browser for provider ("apple" or "google"). Starts a new sign-in:
    // a fresh PKCE verifier, held in memory until the callback is exchanged or forgotten.
    Result<QUrl, AuthError> authorizeURL(const QString& provider);
    void forgetPendingSignIn();

    // Exchanges the code of a "meravox://auth-callback" URL for a session and keeps it.
    QCoro::Task<Result<AuthSession, AuthError>> sessionFromCallback(QUrl url);

    // The current session, refreshed when it is within the validity margin; nothing when there is
    // none or it could only be refreshed into another short-lived one. confirm asks the service for
    // the user as well, so a session it no longer knows fails here with its status.
    QCoro::Task<Result<std::optional<AuthSession>, AuthError>> session(bool confirm = false);

    // The session kept locally, without contacting the service.
    QCoro::Task<std::optional<AuthSession>> storedSession();

    // Ends the session on the service (every session of the user, or this one) and forgets it
    // locally whatever the service answers.
    QCoro::Task<Result<void, AuthError>> signOut(Scope scope);

Q_SIGNALS:
    // The session kept in a keyring that was locked at launch replaced this run's one.
    void sessionReplaced();
    // Internal: a load or refresh that others wait on has ended.
    void loadEnded();
    void refreshEnded();

private:
    QCoro::Task<Result<QJsonObject, AuthError>> call(
        QByteArray method, QString path, QUrlQuery query, std::optional<QJsonObject> body, QString bearer);
    QCoro::Task<Result<AuthSession, AuthError>> sessionCall(QString path, QUrlQuery query, QJsonObject body);
    QCoro::Task<> ensureLoaded();
    QCoro::Task<std::optional<AuthError>> refresh();
    QCoro::Task<> keep(AuthSession session);
    QCoro::Task<> forget();

    std::shared_ptr<SessionStore> m_store;
    std::optional<AuthSession> m_session;
    bool m_loaded = false;
    // Counts every change of the session, so a slow load cannot undo a newer one.
    quint64 m_generation = 0;
    bool m_loading = false;
    bool m_refreshing = false;
    std::optional<AuthError> m_refreshError;
    QByteArray m_verifier;
};
