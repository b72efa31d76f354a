/*
 * Talks to the backend's auth service and keeps the one current session in memory and in the
 * SessionStore. call sends each request with the anonymous key and an optional bearer, then
 * decodes a JSON object; sessionCall turns that object into a session and keeps it. Loading and
 * refreshing are shared: a second caller waits for the loadEnded or refreshEnded signal of the one
 * in progress. A generation counter, bumped by keep, forget and an adopted stored session, lets a
 * slow load notice that the session changed under it.
 */
#include "AuthClient.h"

#include "cloud/Backend.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>

#include <array>
#include <utility>

namespace {

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

QByteArray base64url(const QByteArray& bytes)
{
    // The URL-safe alphabet without '=' padding lets the value go into a query or JSON string as
    // it is.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// 32 bytes from the system's secure source.
QByteArray newVerifier()
{
    std::array<quint32, 8> words {};
    // Eight 32-bit words make the 32 bytes, which encode to 43 characters.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return base64url(QByteArray(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof(words))));
}

// A callback parameter from the query, else from the fragment; '+' stands for a space there.
QString callbackValue(const QUrl& url, const QString& name)
{
    // The query is tried first, so a parameter present in both places takes the query's value.
    for (const QString& part : {url.query(QUrl::FullyEncoded), url.fragment(QUrl::FullyEncoded)}) {
        const QUrlQuery query(part);
        if (!query.hasQueryItem(name))
            continue;
        QString value = query.queryItemValue(name, QUrl::FullyEncoded);
        // '+' is replaced before percent-decoding, so an encoded %2B still ends up as a literal
        // plus.
        value.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrl::fromPercentEncoding(value.toUtf8());
    }
    return {};
}

} // namespace

AuthClient::AuthClient(std::shared_ptr<SessionStore> store, QObject* parent)
    : QObject(parent)
    , m_store(store ? std::move(store) : std::make_shared<SessionStore>())
{
    // A keyring locked at launch may hold a signed-in session: once it opens, that one replaces
    // the anonymous stand-in of this run, never a session the user signed in to meanwhile.
    m_store->setStoredSessionPolicy([](const QByteArray& inMemory) {
        // An unreadable in-memory value counts as no session, so the stored one may replace it.
        const std::optional<AuthSession> session
            = AuthSession::fromJson(QJsonDocument::fromJson(inMemory).object(), now());
        return !session || session->user.isAnonymous;
    });
    connect(m_store.get(), &SessionStore::storedSessionAdopted, this, [this] {
        // Clearing m_loaded makes the next ensureLoaded read the adopted session. Bumping the
        // generation makes a load already in flight drop its older result.
        m_session.reset();
        m_loaded = false;
        ++m_generation;
        Q_EMIT sessionReplaced();
    });
}

QCoro::Task<Result<QJsonObject, AuthError>> AuthClient::call(
    QByteArray method, QString path, QUrlQuery query, std::optional<QJsonObject> body, QString bearer)
{
    using R = Result<QJsonObject, AuthError>;
    if (!Backend::isConfigured())
        co_return R(AuthError::of(AuthError::Kind::notConfigured));
    QUrl url = Backend::projectURL(QStringLiteral("auth/v1/") + path);
    url.setQuery(query);
    QNetworkRequest request = Backend::request(url, 30);
    request.setRawHeader("apikey", Backend::anonKey().toUtf8());
    request.setRawHeader("Accept", "application/json");
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    QByteArray payload;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    const auto reply = co_await Backend::send(request, method, payload);
    if (!reply)
        co_return R(AuthError::fromNetwork(reply.error()));
    if (!reply->isSuccess())
        co_return R(AuthError::fromReply(reply->status, reply->body));
    // A success with an empty body gives an empty object rather than an undecodable error.
    if (reply->body.trimmed().isEmpty())
        co_return R(QJsonObject());
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(reply->body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        co_return R(AuthError::of(AuthError::Kind::undecodable));
    co_return R(doc.object());
}

QCoro::Task<Result<AuthSession, AuthError>> AuthClient::sessionCall(QString path, QUrlQuery query, QJsonObject body)
{
    using R = Result<AuthSession, AuthError>;
    // The client may be destroyed while the request is out; self guards the member access in keep.
    QPointer<AuthClient> self(this);
    const QByteArray method = QByteArrayLiteral("POST");
    const auto reply = co_await call(method, path, query, body, {});
    if (!reply)
        co_return R(reply.error());
    const std::optional<AuthSession> session = AuthSession::fromJson(*reply, now());
    if (!session)
        co_return R(AuthError::of(AuthError::Kind::undecodable));
    // If the client is gone, the session is still returned but not kept.
    if (self)
        co_await keep(*session);
    co_return R(*session);
}

QCoro::Task<Result<AuthSession, AuthError>> AuthClient::signInAnonymously()
{
    const QJsonObject body {{QStringLiteral("data"), QJsonObject()}};
    const QString path = QStringLiteral("signup");
    co_return co_await sessionCall(path, {}, body);
}

Result<QUrl, AuthError> AuthClient::authorizeURL(const QString& provider)
{
    if (!Backend::isConfigured())
        return AuthError::of(AuthError::Kind::notConfigured);
    // Each call replaces any earlier verifier, so only the latest one is sent when a callback is
    // exchanged.
    m_verifier = newVerifier();
    // The challenge is the SHA-256 of the verifier's base64url text, itself encoded as base64url.
    const QByteArray challenge = base64url(QCryptographicHash::hash(m_verifier, QCryptographicHash::Sha256));
    QUrl url = Backend::projectURL(QStringLiteral("auth/v1/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("provider"), provider);
    query.addQueryItem(QStringLiteral("redirect_to"), QString::fromLatin1(redirectURL));
    query.addQueryItem(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    url.setQuery(query);
    return url;
}

void AuthClient::forgetPendingSignIn()
{
    m_verifier.fill('\0');
    m_verifier.clear();
}

QCoro::Task<Result<AuthSession, AuthError>> AuthClient::sessionFromCallback(QUrl url)
{
    using R = Result<AuthSession, AuthError>;
    const QString error = callbackValue(url, QStringLiteral("error"));
    const QString description = callbackValue(url, QStringLiteral("error_description"));
    // A provider error ends the pending sign-in even without a code; its error code travels
    // alongside the description.
    if (!error.isEmpty() || !description.isEmpty()) {
        forgetPendingSignIn();
        AuthError e = AuthError::of(AuthError::Kind::callback, description);
        e.code = error;
        co_return R(e);
    }
    const QString code = callbackValue(url, QStringLiteral("code"));
    // A callback with neither an error nor a code leaves the verifier in place, so a proper
    // callback can still follow.
    if (code.isEmpty())
        co_return R(AuthError::of(AuthError::Kind::invalidCallback));
    if (m_verifier.isEmpty())
        co_return R(AuthError::of(AuthError::Kind::noSignInInFlight));
    // A code is good for one exchange; so is its verifier.
    const QByteArray verifier = std::exchange(m_verifier, QByteArray());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("pkce"));
    const QJsonObject body {
        {QStringLiteral("auth_code"), code}, {QStringLiteral("code_verifier"), QString::fromLatin1(verifier)}};
    const QString path = QStringLiteral("token");
    co_return co_await sessionCall(path, query, body);
}

QCoro::Task<> AuthClient::ensureLoaded()
{
    if (m_loaded)
        co_return;
    // A concurrent caller waits for the first load instead of reading the store a second time.
    if (m_loading) {
        co_await qCoro(this, &AuthClient::loadEnded);
        co_return;
    }
    m_loading = true;
    QPointer<AuthClient> self(this);
    const quint64 generation = m_generation;
    const std::optional<QByteArray> data = co_await m_store->load();
    if (!self)
        co_return;
    // A changed generation means keep or forget ran during the load; their session wins over the
    // data just read.
    if (data && generation == m_generation) {
        const QJsonObject json = QJsonDocument::fromJson(*data).object();
        m_session = AuthSession::fromJson(json, now());
    }
    // Even an empty or discarded load marks the client loaded, so the store is not read again
    // until an adopted stored session clears the flag.
    m_loaded = true;
    m_loading = false;
    Q_EMIT loadEnded();
}

QCoro::Task<std::optional<AuthError>> AuthClient::refresh()
{
    // Callers that join share the first refresh's outcome, which is stored in m_refreshError
    // before the signal.
    if (m_refreshing) {
        co_await qCoro(this, &AuthClient::refreshEnded);
        // A copy: this compiler moves from a member named in co_return.
        co_return std::optional<AuthError>(m_refreshError);
    }
    if (!m_session)
        co_return std::nullopt;
    m_refreshing = true;
    QPointer<AuthClient> self(this);
    // The token is copied so the rejection check below can tell whether the session changed during
    // the request.
    const QString token = m_session->refreshToken;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    const QString path = QStringLiteral("token");
    const QJsonObject body {{QStringLiteral("refresh_token"), token}};
    const auto refreshed = co_await sessionCall(path, query, body);
    // A destroyed client reports no error; session() then returns nothing through its own self
    // check.
    if (!self)
        co_return std::nullopt;
    // This is recorded before forget and the signal, so callers woken by refreshEnded read this
    // call's outcome.
    m_refreshError = refreshed ? std::nullopt : std::optional<AuthError>(refreshed.error());
    // A refresh token the service refuses will never work again.
    if (!refreshed && refreshed.error().isRejection() && m_session && m_session->refreshToken == token)
        co_await forget();
    m_refreshing = false;
    const std::optional<AuthError> result = m_refreshError;
    Q_EMIT refreshEnded();
    co_return result;
}

QCoro::Task<Result<std::optional<AuthSession>, AuthError>> AuthClient::session(bool confirm)
{
    using R = Result<std::optional<AuthSession>, AuthError>;
    QPointer<AuthClient> self(this);
    co_await ensureLoaded();
    if (!self || !m_session)
        co_return R(std::optional<AuthSession>());
    // Example: with 20 s left, the session is inside the 30 s margin and is refreshed before use.
    if (m_session->expiresWithin(validityMarginSeconds, now())) {
        const std::optional<AuthError> error = co_await refresh();
        if (error)
            co_return R(*error);
        if (!self || !m_session || m_session->expiresWithin(validityMarginSeconds, now()))
            co_return R(std::optional<AuthSession>());
        co_return R(m_session);
    }
    if (confirm) {
        const QString token = m_session->accessToken;
        const QByteArray method = QByteArrayLiteral("GET");
        const QString path = QStringLiteral("user");
        // A 401 from this request comes back as an http error, which isRejection treats as a
        // session the service no longer knows.
        const auto reply = co_await call(method, path, {}, std::nullopt, token);
        if (!reply)
            co_return R(reply.error());
        const std::optional<AuthUser> user = AuthUser::fromJson(*reply);
        if (!user)
            co_return R(AuthError::of(AuthError::Kind::undecodable));
        // If the session was replaced during the request, the user is not merged into the newer
        // session and nothing is returned.
        if (!self || !m_session || m_session->accessToken != token)
            co_return R(std::optional<AuthSession>());
        AuthSession updated = *m_session;
        updated.user = *user;
        co_await keep(updated);
    }
    co_return R(self ? m_session : std::nullopt);
}

QCoro::Task<std::optional<AuthSession>> AuthClient::storedSession()
{
    QPointer<AuthClient> self(this);
    co_await ensureLoaded();
    co_return self ? m_session : std::nullopt;
}

QCoro::Task<Result<void, AuthError>> AuthClient::signOut(Scope scope)
{
    using R = Result<void, AuthError>;
    QPointer<AuthClient> self(this);
    // session() may refresh first, so logout is sent a fresh token whenever the refresh works.
    const auto current = co_await session();
    if (!self)
        co_return R();
    QString token = current && *current ? (*current)->accessToken : QString();
    // If the refresh failed but the session is still held, its in-memory token is tried.
    if (token.isEmpty() && m_session)
        token = m_session->accessToken;
    R result;
    if (!token.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(
            QStringLiteral("scope"), scope == Scope::global ? QStringLiteral("global") : QStringLiteral("local"));
        const QByteArray method = QByteArrayLiteral("POST");
        const QString path = QStringLiteral("logout");
        const auto reply = co_await call(method, path, query, std::nullopt, token);
        // A failed logout is reported, yet the local session is forgotten below all the same.
        if (!reply)
            result = R(reply.error());
    }
    if (self)
        co_await forget();
    co_return result;
}

QCoro::Task<> AuthClient::keep(AuthSession session)
{
    m_session = session;
    // The memory and the generation change before the save, so a load already waiting on the store
    // discards its result.
    ++m_generation;
    co_await m_store->save(QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact));
}

QCoro::Task<> AuthClient::forget()
{
    m_session.reset();
    ++m_generation;
    co_await m_store->clear();
}
