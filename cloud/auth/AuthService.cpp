/*
 * Publishes the signed-in account (kind, email, display name) and the busy and error state on top
 * of AuthClient, and drives the browser sign-in. signIn opens the provider page and suspends on a
 * single-shot timer held in a SignInWait. handleCallbackURL or cancelSignIn end that wait through
 * endWait, and the timer firing resumes signIn to exchange the code. restoreSession and
 * signInAnonymously make sure a session exists, falling back to an anonymous one. The shared
 * instance also installs a token provider that forwards to accessToken.
 */
#include "AuthService.h"

#include "cloud/AccessTokenProvider.h"
#include "cloud/Backend.h"
#include "kit/store/DeviceID.h"
#include "kit/store/SharedStore.h"

#include <QCoroTimer>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace {

const QString signInUnfinished = QStringLiteral("Sign-in didn't finish. Please try again.");
const QString notSignedIn = QStringLiteral("You're not signed in.");
const QString deleteFailed = QStringLiteral("Couldn't delete account yet. Try again later.");
const QString noBrowser = QStringLiteral("Couldn't open the web browser for sign-in.");

bool openInBrowser(const QUrl& url)
{
    // The desktop's URL handlers need a GUI application.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr && QDesktopServices::openUrl(url);
}

QString metadataString(const QJsonObject& metadata, const char* key)
{
    const QJsonValue value = metadata.value(QLatin1String(key));
    return value.isString() ? value.toString().trimmed() : QString();
}

QString firstWord(const QString& text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Example: "  first second " gives "first"; an empty or blank text gives an empty string.
    return text.split(space, Qt::SkipEmptyParts).value(0);
}

class ServiceTokenProvider : public AccessTokenProvider {
public:
    explicit ServiceTokenProvider(AuthService* service)
        : m_service(service)
    {
    }

    QCoro::Task<QString> accessToken() override
    {
        // The provider may outlive the service; once the service is destroyed it yields an empty
        // token.
        if (!m_service)
            co_return QString();
        co_return co_await m_service->accessToken();
    }

private:
    QPointer<AuthService> m_service;
};

} // namespace

struct AuthService::SignInWait {
    QTimer timer;
    std::optional<QUrl> callback;
    bool ended = false;
    // Replaced by a newer sign-in, which now owns isBusy and the verifier.
    bool superseded = false;
};

AuthService& AuthService::shared()
{
    // The instance is created again if the previous one was destroyed, and each new one installs
    // its own token provider.
    static QPointer<AuthService> instance;
    if (!instance) {
        instance = new AuthService(nullptr, QCoreApplication::instance());
        AccessTokenProvider::install(instance->tokenProvider());
    }
    return *instance;
}

AuthService::AuthService(std::shared_ptr<SessionStore> store, QObject* parent)
    : QObject(parent)
    , m_client(std::move(store))
    , m_opener(openInBrowser)
{
    connect(&m_client.store(), &SessionStore::keyringLockedChanged, this, &AuthService::keyringLockedChanged);
    // Published as at launch.
    connect(&m_client, &AuthClient::sessionReplaced, this, [this] { restoreSession(); });
}

AuthService::~AuthService()
{
    // This marks a sign-in still suspended on its timer, so it returns at once when resumed.
    if (m_wait)
        m_wait->superseded = true;
}

std::shared_ptr<AccessTokenProvider> AuthService::tokenProvider()
{
    return std::make_shared<ServiceTokenProvider>(this);
}

void AuthService::setKeyringWritesHeld(bool held)
{
    m_client.store().setWritesHeld(held);
}

QCoro::Task<> AuthService::recheckKeyring()
{
    return m_client.store().recheckKeyring();
}

QCoro::Task<> AuthService::unlockKeyring()
{
    return m_client.store().unlockKeyring();
}

void AuthService::setBrowserOpener(BrowserOpener opener)
{
    // An empty opener restores the default.
    m_opener = opener ? std::move(opener) : BrowserOpener(openInBrowser);
}

void AuthService::setSignInTimeout(std::chrono::milliseconds timeout)
{
    m_signInTimeout = timeout;
}

void AuthService::publish(const AuthSession& session)
{
    const AuthUser& user = session.user;
    // An anonymous session shows as no account at all.
    if (user.isAnonymous) {
        clearAccount();
        return;
    }
    setAccountEmail(user.email.value_or(QString()));

    // Name order: given_name, then the first word of full_name or name, then a name stored locally
    // under the upper-cased user id.
    QString name = metadataString(user.metadata, "given_name");
    if (name.isEmpty()) {
        QString full = metadataString(user.metadata, "full_name");
        if (full.isEmpty())
            full = metadataString(user.metadata, "name");
        name = firstWord(full);
    }
    if (name.isEmpty()) {
        const QString key = QLatin1String(displayNameKeyPrefix) + user.id.toUpper();
        name = SharedStore::localStore().stringValue(key).value_or(QString()).trimmed();
    }
    setDisplayName(name);

    // The first identity provider decides the kind; with none, the email becomes the other name.
    if (!user.identityProviders.isEmpty())
        setAccount(AccountKind::fromProvider(user.identityProviders.first()));
    else
        setAccount(AccountKind::fromOther(user.email.value_or(QString())));
}

void AuthService::clearAccount()
{
    setAccount(AccountKind::anonymous());
    setAccountEmail({});
    setDisplayName({});
}

QCoro::Task<> AuthService::restoreSession()
{
    QPointer<AuthService> self(this);
    const auto current = co_await m_client.session(true);
    if (!self)
        co_return;
    // A session the service rejects is dropped locally and replaced by an anonymous sign-in.
    if (!current && current.error().isRejection()) {
        co_await m_client.signOut(AuthClient::Scope::local);
        if (!self)
            co_return;
        clearAccount();
        co_await signInAnonymously();
        co_return;
    }
    // Any other failure, such as no network, falls back to the locally stored session without
    // asking the service again.
    if (!current || !*current) {
        const std::optional<AuthSession> stored = co_await m_client.storedSession();
        if (!self)
            co_return;
        if (stored)
            publish(*stored);
        else
            co_await signInAnonymously();
        co_return;
    }
    publish(**current);
}

QCoro::Task<> AuthService::signInAnonymously()
{
    QPointer<AuthService> self(this);
    const auto signedIn = co_await m_client.signInAnonymously();
    if (!self || !signedIn)
        co_return;
    const auto current = co_await m_client.session();
    if (self && current && *current)
        publish(**current);
}

QCoro::Task<> AuthService::signIn(QString provider)
{
    QPointer<AuthService> self(this);
    // A sign-in already waiting is superseded: its coroutine returns on resume without touching
    // isBusy, which this call now owns.
    if (m_wait) {
        m_wait->superseded = true;
        endWait(std::nullopt);
    }
    setBusy(true);
    const Result<QUrl, AuthError> url = m_client.authorizeURL(provider);
    if (!url) {
        setLastError(url.error().description());
        setBusy(false);
        co_return;
    }
    auto wait = std::make_shared<SignInWait>();
    wait->timer.setSingleShot(true);
    // The timer is the timeout; endWait restarts it at 0 to resume early.
    wait->timer.start(m_signInTimeout);
    m_wait = wait;
    // If no browser opens, the wait is dropped at once and its timer is never awaited.
    if (!m_opener(*url)) {
        m_wait.reset();
        m_client.forgetPendingSignIn();
        setLastError(noBrowser);
        setBusy(false);
        co_return;
    }
    co_await &wait->timer;
    // superseded means a newer signIn or the destructor took over; returning here leaves busy and
    // the verifier to them.
    if (!self || wait->superseded)
        co_return;
    if (m_wait == wait)
        m_wait.reset();
    // With no callback, the wait was cancelled or the timer ran out, so the pending verifier is
    // discarded.
    if (!wait->callback) {
        // Cancelled or timed out: the user's choice, not an error.
        m_client.forgetPendingSignIn();
        setBusy(false);
        co_return;
    }

    const auto exchanged = co_await m_client.sessionFromCallback(*wait->callback);
    if (!self)
        co_return;
    if (!exchanged) {
        setLastError(exchanged.error().description());
        setBusy(false);
        co_return;
    }
    const auto current = co_await m_client.session();
    if (!self)
        co_return;
    if (current && *current)
        publish(**current);
    // The exchange can succeed yet still leave an anonymous account, and that case is reported as
    // unfinished.
    setLastError(m_account.isAnonymous() ? signInUnfinished : QString());
    setBusy(false);
}

void AuthService::cancelSignIn()
{
    endWait(std::nullopt);
}

void AuthService::endWait(std::optional<QUrl> callback)
{
    // Only the first end counts; a later callback or cancel for the same wait is ignored.
    if (!m_wait || m_wait->ended)
        return;
    m_wait->ended = true;
    m_wait->callback = std::move(callback);
    // Resumes the waiting sign-in from the event loop, never inside the caller.
    m_wait->timer.start(0);
}

QCoro::Task<bool> AuthService::handleCallbackURL(QUrl url)
{
    if (url.scheme() != QStringLiteral("meravox") || url.host() != QStringLiteral("auth-callback"))
        co_return false;
    // A callback while signIn waits is handed to it. Otherwise it is exchanged here, and with no
    // verifier pending that gives noSignInInFlight.
    if (m_wait && !m_wait->ended) {
        endWait(url);
        co_return true;
    }
    QPointer<AuthService> self(this);
    setBusy(true);
    const auto exchanged = co_await m_client.sessionFromCallback(url);
    if (!self)
        co_return true;
    if (exchanged) {
        publish(*exchanged);
        setLastError({});
    } else {
        setLastError(exchanged.error().description());
    }
    setBusy(false);
    co_return true;
}

QCoro::Task<> AuthService::signOut()
{
    QPointer<AuthService> self(this);
    setBusy(true);
    // Global scope ends every session of the user. The result is ignored, and restoreSession then
    // leads to a fresh anonymous session.
    co_await m_client.signOut(AuthClient::Scope::global);
    if (!self)
        co_return;
    clearAccount();
    co_await restoreSession();
    if (self)
        setBusy(false);
}

QCoro::Task<bool> AuthService::deleteAccount()
{
    QPointer<AuthService> self(this);
    setBusy(true);
    // accessToken may refresh the session first; an empty token means there is no usable session.
    const QString token = co_await accessToken();
    if (!self)
        co_return false;
    if (token.isEmpty()) {
        setLastError(notSignedIn);
        setBusy(false);
        co_return false;
    }
    QNetworkRequest request = Backend::request(Backend::functionURL(QStringLiteral("delete-account")), 60);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("x-mvx-device", DeviceID::current().toUtf8());
    const QByteArray method = QByteArrayLiteral("POST");
    const auto reply = co_await Backend::send(request, method);
    if (!self)
        co_return false;
    if (!reply) {
        setLastError(reply.error().description());
        setBusy(false);
        co_return false;
    }
    if (!reply->isSuccess()) {
        setLastError(deleteFailed);
        setBusy(false);
        co_return false;
    }
    // The session is ended and replaced only after the backend has confirmed the deletion.
    co_await m_client.signOut(AuthClient::Scope::global);
    // The deletion has already happened, so a destroyed service still reports true.
    if (!self)
        co_return true;
    clearAccount();
    co_await restoreSession();
    if (!self)
        co_return true;
    setLastError({});
    setBusy(false);
    co_return true;
}

QCoro::Task<QString> AuthService::accessToken()
{
    const auto current = co_await m_client.session();
    co_return current&&* current ? (*current)->accessToken : QString();
}

void AuthService::setAccount(const AccountKind& account)
{
    // Each setter emits its signal only when the value really changes.
    if (m_account == account)
        return;
    m_account = account;
    Q_EMIT accountChanged();
}

void AuthService::setAccountEmail(const QString& email)
{
    if (m_accountEmail == email)
        return;
    m_accountEmail = email;
    Q_EMIT accountEmailChanged();
}

void AuthService::setDisplayName(const QString& name)
{
    if (m_displayName == name)
        return;
    m_displayName = name;
    Q_EMIT displayNameChanged();
}

void AuthService::setBusy(bool busy)
{
    if (m_isBusy == busy)
        return;
    m_isBusy = busy;
    Q_EMIT isBusyChanged();
}

void AuthService::setLastError(const QString& error)
{
    if (m_lastError == error)
        return;
    m_lastError = error;
    Q_EMIT lastErrorChanged();
}
