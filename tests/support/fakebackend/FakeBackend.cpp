/*
 * Runs a local HTTP server that stands in for the product's backend during tests. Each request is
 * classified into a Call, recorded, and answered by the first match among a numbered scripted
 * reply, a handler, a constant reply, the built-in auth model and a default echo. The constructor
 * installs one handler for every method and path. start() binds and spawns the listening thread;
 * stop() wakes any delayed or dripping reply and joins that thread. Scripting, the request log,
 * the counters and the auth model live in State and change only under its mutex, because the
 * server runs the handler on its own threads while tests script and inspect from theirs.
 */
#include "FakeBackend.h"

#include "kit/store/SharedStore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QUuid>

#include "ListenThread.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

// The auth service's users and sessions. Guarded by the server's mutex.
struct AuthModel {
    // One issued session. refreshUsed marks a refresh token that has already been rotated, so each
    // refresh token works once; revoked is set by logout.
    struct Session {
        QString userId;
        QString accessToken;
        QString refreshToken;
        qint64 expiresAt = 0;
        bool refreshUsed = false;
        bool revoked = false;
    };
    // A pending PKCE grant, keyed by its one-time code: the S256 challenge given to the authorize
    // endpoint and the user that the code signs in.
    struct Grant {
        QString challenge;
        QJsonObject user;
    };
    QString anonKey;
    // Users by id. issue() overwrites the entry when the same id comes again, and a refresh
    // reissues a session for the stored user.
    std::map<QString, QJsonObject> users;
    std::vector<Session> sessions;
    std::map<QString, Grant> grants;
    // The user the next authorize call grants, replaceable through setOAuthUser(); each authorize
    // copies it into its grant.
    QJsonObject oauthUser = FakeBackend::authUser(QStringLiteral("google"), QStringLiteral("abebe@example.com"),
        {{QStringLiteral("full_name"), QStringLiteral("Abebe Kebede")}});
    // Seconds that a newly issued session stays valid; sessions already issued keep their own
    // expiresAt.
    qint64 lifetime = 3600;

    // Yields "mvx-test-access-" or "mvx-test-refresh-" followed by the 32 hex digits of a fresh
    // UUID, so tokens show their kind and do not repeat.
    static QString token(const char* kind)
    {
        return QStringLiteral("mvx-test-%1-%2").arg(QLatin1String(kind), QUuid::createUuid().toString(QUuid::Id128));
    }

    // Gives the user an id when it has none, stores it, appends a new session and returns the body
    // a token endpoint sends. With lifetime 3600 and a clock at 1000, expires_in is 3600 and
    // expires_at is 4600.
    QJsonObject issue(QJsonObject user)
    {
        if (user.value(QStringLiteral("id")).toString().isEmpty())
            user.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        users[user.value(QStringLiteral("id")).toString()] = user;
        Session s;
        s.userId = user.value(QStringLiteral("id")).toString();
        s.accessToken = token("access");
        s.refreshToken = token("refresh");
        s.expiresAt = QDateTime::currentSecsSinceEpoch() + lifetime;
        sessions.push_back(s);
        return {{QStringLiteral("access_token"), s.accessToken},
            {QStringLiteral("token_type"), QStringLiteral("bearer")}, {QStringLiteral("expires_in"), lifetime},
            {QStringLiteral("expires_at"), s.expiresAt}, {QStringLiteral("refresh_token"), s.refreshToken},
            {QStringLiteral("user"), user}};
    }

    // Finds the session that owns the access token, skipping revoked and expired ones. The check
    // is strictly greater, so at second 4600 a session expiring at 4600 is no longer live. The
    // pointer is into sessions, and a later issue() can move that element.
    Session* live(const QString& accessToken)
    {
        for (Session& s : sessions)
            if (s.accessToken == accessToken && !s.revoked && s.expiresAt > QDateTime::currentSecsSinceEpoch())
                return &s;
        return nullptr;
    }
};

// Shapes every auth error as {"code", "error_code", "msg"}, with the HTTP status repeated in
// "code".
FakeBackend::Reply authError(int status, const char* code, const char* message)
{
    return FakeBackend::Reply::json(status,
        {{QStringLiteral("code"), status}, {QStringLiteral("error_code"), QLatin1String(code)},
            {QStringLiteral("msg"), QLatin1String(message)}});
}

// Returns the text after a case-sensitive "Bearer " prefix, or an empty string, which live() never
// matches because issued tokens are never empty.
QString bearer(const FakeBackend::Request& r)
{
    const QString value = r.header(QStringLiteral("authorization"));
    return value.startsWith(QStringLiteral("Bearer ")) ? value.mid(7) : QString();
}

// Computes the PKCE S256 challenge: SHA-256 of the verifier in base64url without padding. The
// result compares directly with the code_challenge that the authorize call stored.
QString challengeFor(const QString& verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Answers one auth call against the model. The caller holds the state mutex, so each request
// changes the model as one step.
FakeBackend::Reply authReply(const FakeBackend::Request& r, AuthModel& auth)
{
    using Call = FakeBackend::Call;
    using Reply = FakeBackend::Reply;
    // The browser opens the authorize page without the key.
    if (r.call != Call::authAuthorize && (r.header(QStringLiteral("apikey")) != auth.anonKey || auth.anonKey.isEmpty()))
        return authError(401, "no_api_key", "Invalid API key");
    // A body that is not a JSON object reads as an empty object, so missing fields become empty
    // strings and fail the lookups below.
    const QJsonObject body = r.json.value_or(QJsonObject());
    switch (r.call) {
    case Call::authSignup:
        // Anonymous sign-up only checks that "data" is an object, then signs in a fresh anonymous
        // user with a new id.
        if (!body.value(QStringLiteral("data")).isObject())
            return authError(400, "validation_failed", "Signup requires a valid password");
        return Reply::json(200, auth.issue(FakeBackend::authUser({})));
    case Call::authAuthorize: {
        const QString provider = r.query.value(QStringLiteral("provider"));
        const QString challenge = r.query.value(QStringLiteral("code_challenge"));
        const QString redirect = r.query.value(QStringLiteral("redirect_to"));
        // Only apple and google with a challenge, method S256 (compared case-insensitively) and a
        // redirect are accepted.
        if ((provider != QStringLiteral("apple") && provider != QStringLiteral("google")) || challenge.isEmpty()
            || r.query.value(QStringLiteral("code_challenge_method")).toLower() != QStringLiteral("s256")
            || redirect.isEmpty())
            return authError(400, "validation_failed", "Unsupported provider or PKCE parameters");
        // The grant is made at once, as if the provider had consented. The browser is sent to
        // redirect_to with ?code=<uuid>, which replaces any query the redirect carried.
        const QString code = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auth.grants[code] = {challenge, auth.oauthUser};
        QUrl target(redirect);
        target.setQuery(QUrlQuery({{QStringLiteral("code"), code}}));
        Reply reply = Reply::raw(302, {});
        reply.headers.append({QByteArrayLiteral("Location"), target.toEncoded()});
        return reply;
    }
    case Call::authTokenPKCE: {
        const auto grant = auth.grants.find(body.value(QStringLiteral("auth_code")).toString());
        if (grant == auth.grants.end())
            return authError(404, "flow_state_not_found", "invalid flow state, no valid flow state found");
        // The grant is copied and erased before the verifier is checked, so a code works at most
        // once: after a wrong verifier, the same code gets 404 flow_state_not_found.
        const AuthModel::Grant g = grant->second;
        auth.grants.erase(grant);
        if (challengeFor(body.value(QStringLiteral("code_verifier")).toString()) != g.challenge)
            return authError(400, "bad_code_verifier", "code challenge does not match previously saved code verifier");
        return Reply::json(200, auth.issue(g.user));
    }
    case Call::authTokenRefresh: {
        const QString token = body.value(QStringLiteral("refresh_token")).toString();
        // Rotation: the first unused, unrevoked session holding this refresh token is marked used,
        // and a new session is issued for the same user. The old access token stays live until it
        // expires or is revoked, and reusing the old refresh token fails.
        for (AuthModel::Session& s : auth.sessions) {
            if (s.refreshToken != token || s.refreshUsed || s.revoked)
                continue;
            s.refreshUsed = true;
            return Reply::json(200, auth.issue(auth.users[s.userId]));
        }
        return authError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
    }
    case Call::authUser:
        if (AuthModel::Session* s = auth.live(bearer(r)))
            return Reply::json(200, auth.users[s->userId]);
        return authError(401, "bad_jwt", "invalid JWT: unable to parse or verify signature");
    case Call::authLogout: {
        AuthModel::Session* s = auth.live(bearer(r));
        if (s == nullptr)
            return authError(401, "bad_jwt", "invalid JWT: unable to parse or verify signature");
        // Without a scope query the logout is global and revokes every session of the user; any
        // other scope revokes only the session presented.
        const QString scope = r.query.value(QStringLiteral("scope"), QStringLiteral("global"));
        const QString user = s->userId;
        // &other == s finds the presented session by address, which holds because nothing is
        // appended to sessions during this loop.
        for (AuthModel::Session& other : auth.sessions)
            if (&other == s || (scope == QStringLiteral("global") && other.userId == user))
                other.revoked = true;
        return Reply::raw(204, {});
    }
    default:
        break;
    }
    return authError(404, "not_found", "no such call");
}

// Selects the calls that the built-in auth model answers when no numbered reply, handler or
// constant reply claims them.
bool isAuth(FakeBackend::Call call)
{
    using Call = FakeBackend::Call;
    return call == Call::authSignup || call == Call::authAuthorize || call == Call::authTokenPKCE
        || call == Call::authTokenRefresh || call == Call::authUser || call == Call::authLogout;
}

} // namespace

// State shared between the test thread and the server's handler threads; everything from mutex
// down is read and written only under that mutex.
struct FakeBackend::State {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    // stop() sets stopped and then signals stopping, which ends pending delays and drips early.
    std::condition_variable stopping;
    bool stopped = false;
    // Every request in arrival order, kept for requests() even after stop.
    std::vector<Request> log;
    // counts gives each call's 1-based request numbers. inFlight counts a call's requests between
    // arrival and the end of their delay, and maxInFlight keeps that count's peak.
    std::map<Call, int> counts;
    std::map<Call, int> inFlight;
    std::map<Call, int> maxInFlight;
    // Replies for the n-th request of a call win over handlers and constant replies, and they stay
    // in place after use.
    std::map<Call, std::map<int, Reply>> numbered;
    std::map<Call, Reply> constant;
    std::map<Call, Handler> handlers;
    std::function<void(const Request&)> observer;
    // Applied to any reply whose own delay is zero, including a scripted reply that set zero
    // explicitly.
    std::chrono::milliseconds defaultDelay {0};
    AuthModel auth;
};

namespace {

// authorize and user accept only GET. The transcribe path is POST for transcribe and GET for the
// quota probe. Every other path needs POST, so for example GET /functions/v1/correct is unknown.
FakeBackend::Call classify(const std::string& method, const std::string& path, const std::string& grantType)
{
    using Call = FakeBackend::Call;
    const bool post = method == "POST";
    if (path == "/auth/v1/authorize")
        return method == "GET" ? Call::authAuthorize : Call::unknown;
    if (path == "/auth/v1/user")
        return method == "GET" ? Call::authUser : Call::unknown;
    if (path == "/functions/v1/transcribe")
        return post ? Call::transcribe : method == "GET" ? Call::quotaProbe : Call::unknown;
    if (!post)
        return Call::unknown;
    if (path == "/functions/v1/correct")
        return Call::correct;
    if (path == "/functions/v1/consent-event")
        return Call::consentEvent;
    if (path == "/functions/v1/performance-event")
        return Call::performanceEvent;
    if (path == "/functions/v1/delete-account")
        return Call::deleteAccount;
    // rfind at position 0 is a prefix test, so any object path under clips/ counts as an upload.
    if (path.rfind("/storage/v1/object/clips/", 0) == 0)
        return Call::clipUpload;
    if (path == "/rest/v1/contributions")
        return Call::contributionRow;
    if (path == "/auth/v1/signup")
        return Call::authSignup;
    // The token path is one endpoint split by grant_type. A missing or other grant type is
    // unknown, and unknown calls get the default 404.
    if (path == "/auth/v1/token")
        return grantType == "pkce"         ? Call::authTokenPKCE
            : grantType == "refresh_token" ? Call::authTokenRefresh
                                           : Call::unknown;
    if (path == "/auth/v1/logout")
        return Call::authLogout;
    return Call::unknown;
}

FakeBackend::Reply defaultReply(const FakeBackend::Request& request)
{
    using Call = FakeBackend::Call;
    using Reply = FakeBackend::Reply;
    switch (request.call) {
    // A one-second 16 kHz upload is answered {"text": "samples:16000"}. A body without JSON, or
    // with audio that did not decode, gets 400.
    case Call::transcribe:
        // Says how much audio arrived, so tests can tell the chunks apart.
        if (request.audio && request.audio->ok())
            return Reply::text(QStringLiteral("samples:%1").arg(request.audio->samples.size()));
        return Reply::json(400, {{QStringLiteral("error"), QStringLiteral("missing audio")}});
    case Call::quotaProbe:
        return Reply::json(200, {});
    case Call::correct:
        return Reply::json(
            200, {{QStringLiteral("text"), request.json.value_or(QJsonObject()).value(QStringLiteral("text"))}});
    case Call::consentEvent:
    case Call::performanceEvent:
    case Call::deleteAccount:
        return Reply::json(200, {});
    case Call::clipUpload:
        // The key is the path after "/storage/v1/object/", so /storage/v1/object/clips/a/1.wav
        // yields {"Key": "clips/a/1.wav"}.
        return Reply::json(200, {{QStringLiteral("Key"), request.path.mid(int(qstrlen("/storage/v1/object/")))}});
    case Call::contributionRow:
        return Reply::raw(201, {});
    default:
        break;
    }
    return Reply::json(404, {{QStringLiteral("error"), QStringLiteral("no such call")}});
}

} // namespace

// Serialises the object compactly; contentType keeps its default, application/json.
FakeBackend::Reply FakeBackend::Reply::json(int status, const QJsonObject& body)
{
    return raw(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

FakeBackend::Reply FakeBackend::Reply::raw(int status, const QByteArray& body)
{
    Reply r;
    r.status = status;
    r.body = body;
    return r;
}

FakeBackend::Reply FakeBackend::Reply::text(const QString& transcript)
{
    return json(200, {{QStringLiteral("text"), transcript}});
}

// Only drop is set, so the default status 200 and its headers still go out before the connection
// is cut.
FakeBackend::Reply FakeBackend::Reply::dropped()
{
    Reply r;
    r.drop = true;
    return r;
}

// Builds one handler shared by every route. It runs on the server's worker threads, possibly
// several at once, which is why counters and the log change only under the mutex.
FakeBackend::FakeBackend()
    : d(std::make_unique<State>())
{
    auto handle = [this](const httplib::Request& in, httplib::Response& out) {
        // Delays count from arrival, so decoding the upload here does not lengthen them.
        const auto arrival = std::chrono::steady_clock::now();
        Request request;
        // grant_type is read from the request parameters; it matters only for /auth/v1/token.
        request.call = classify(in.method, in.path, in.get_param_value("grant_type"));
        request.method = QString::fromStdString(in.method);
        request.path = QString::fromStdString(in.path);
        for (const auto& [name, value] : in.params)
            request.query.insert(QString::fromStdString(name), QString::fromStdString(value));
        for (const auto& [name, value] : in.headers)
            request.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
        request.body = QByteArray::fromStdString(in.body);
        // Seconds since the steady clock's epoch, meaningful only when compared with other
        // receivedAt values.
        request.receivedAt = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        QJsonParseError error {};
        // json stays empty for bodies that are not a JSON object, such as raw WAV clip uploads or
        // empty GETs.
        const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
        if (error.error == QJsonParseError::NoError && doc.isObject())
            request.json = doc.object();
        // Transcription audio arrives as base64 in the JSON "audio" field: Opus when audio_format
        // is "ogg_opus", WAV otherwise. Clip uploads carry WAV as the raw body.
        if (request.call == Call::transcribe && request.json) {
            const QByteArray audio
                = QByteArray::fromBase64(request.json->value(QStringLiteral("audio")).toString().toLatin1());
            const bool opus
                = request.json->value(QStringLiteral("audio_format")).toString() == QStringLiteral("ogg_opus");
            request.audio = opus ? UploadedAudio::fromOggOpus(audio) : UploadedAudio::fromWav(audio);
        } else if (request.call == Call::clipUpload) {
            request.audio = UploadedAudio::fromWav(request.body);
        }

        Reply reply;
        Handler handler;
        bool scripted = false;
        {
            std::lock_guard guard(d->mutex);
            // Numbering, the in-flight count and the log entry happen together under the lock.
            // Concurrent requests of one call therefore get distinct numbers, and the log follows
            // that numbering.
            request.number = ++d->counts[request.call];
            const int now = ++d->inFlight[request.call];
            d->maxInFlight[request.call] = std::max(d->maxInFlight[request.call], now);
            d->log.push_back(request);
            // Precedence is numbered reply, then handler, then constant reply, so a handler for a
            // call hides its constant reply. The auth model and default replies apply only when
            // none of these matched.
            if (auto n = d->numbered[request.call].find(request.number); n != d->numbered[request.call].end()) {
                reply = n->second;
                scripted = true;
            } else if (auto h = d->handlers.find(request.call); h != d->handlers.end()) {
                handler = h->second;
            } else if (auto c = d->constant.find(request.call); c != d->constant.end()) {
                reply = c->second;
                scripted = true;
            }
        }
        // The handler runs outside the lock, so it can call FakeBackend methods, which take the
        // same non-recursive mutex. The auth model, unlike a handler, runs under the lock.
        if (!scripted && handler) {
            reply = handler(request);
        } else if (!scripted && isAuth(request.call)) {
            std::lock_guard guard(d->mutex);
            reply = authReply(request, d->auth);
        } else if (!scripted) {
            reply = defaultReply(request);
        }
        {
            std::lock_guard guard(d->mutex);
            // A zero delay means the reply has none of its own, so the default delay fills it.
            if (reply.delay.count() == 0)
                reply.delay = d->defaultDelay;
        }
        std::function<void(const Request&)> observer;
        {
            std::lock_guard guard(d->mutex);
            // The observer is copied under the lock and called outside it, so a setObserver()
            // during a request does not race with the call.
            observer = d->observer;
        }
        if (observer)
            observer(request);
        // onReceived runs after the observer and before the delay, on this server thread.
        if (reply.onReceived)
            reply.onReceived();
        if (reply.delay.count() > 0) {
            std::unique_lock lock(d->mutex);
            // The wait ends at arrival plus the delay, or at once when stop() sets stopped. For
            // example, a 500 ms delay on a request that took 20 ms to decode waits about 480 ms
            // more.
            d->stopping.wait_until(lock, arrival + reply.delay, [this] { return d->stopped; });
        }
        {
            std::lock_guard guard(d->mutex);
            // A request leaves the in-flight count only after its delay, so overlapping delayed
            // requests raise maxInFlight.
            --d->inFlight[request.call];
        }

        out.status = reply.status;
        if (reply.drop) {
            // A 64-byte body is announced, but the provider fails at once, so the client sees the
            // status and headers and then a closed connection.
            out.set_content_provider(64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        for (const auto& [name, value] : reply.headers)
            out.set_header(name.toStdString(), value.toStdString());
        if (reply.drip.count() > 0) {
            // One byte at a time, each after the pause, as a stalling server would.
            out.set_content_provider(size_t(reply.body.size()), reply.contentType.toStdString(),
                [this, body = reply.body, drip = reply.drip](size_t offset, size_t, httplib::DataSink& sink) {
                    // Each call of the provider waits drip and then sends the byte at offset; a
                    // stop during the wait returns false and aborts the response.
                    std::unique_lock lock(d->mutex);
                    if (d->stopping.wait_for(lock, drip, [this] { return d->stopped; }))
                        return false;
                    lock.unlock();
                    return sink.write(body.constData() + offset, 1);
                });
            return;
        }
        out.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    };
    // One request per connection: a stop never waits for an idle keep-alive connection to time out.
    d->server.set_keep_alive_max_count(1);
    // Every path of these four methods reaches the same handler; classify() decides which call it
    // is.
    d->server.Post(".*", handle);
    d->server.Get(".*", handle);
    d->server.Put(".*", handle);
    d->server.Delete(".*", handle);
}

FakeBackend::~FakeBackend()
{
    stop();
}

// A port of 0 lets the system pick one, which is read back into port(). A failed bind returns
// false and leaves port() non-positive.
bool FakeBackend::start(int port)
{
    if (port == 0)
        d->port = d->server.bind_to_any_port("127.0.0.1");
    else
        d->port = d->server.bind_to_port("127.0.0.1", port) ? port : -1;
    if (d->port <= 0)
        return false;
    // The socket already listens; connections wait in its backlog until the loop accepts them.
    d->thread = startListenThread(d->server);
    return true;
}

// Sets stopped before notifying, so every waiting delay or drip sees it and returns; then it stops
// the server and joins the listening thread. The destructor calls it too.
void FakeBackend::stop()
{
    {
        std::lock_guard guard(d->mutex);
        d->stopped = true;
    }
    d->stopping.notify_all();
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

int FakeBackend::port() const
{
    return d->port;
}

QUrl FakeBackend::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(d->port));
}

// Writes the base URL and key into the shared store for the client, and gives the auth model the
// same key so that keyed auth calls pass.
void FakeBackend::useAsBackend(const QString& anonKey) const
{
    SharedStore::store().setString(SharedStore::Key::backendURL.key(), baseURL().toString());
    SharedStore::store().setString(SharedStore::Key::backendAnonKey.key(), anonKey);
    std::lock_guard guard(d->mutex);
    d->auth.anonKey = anonKey;
}

// The reply for every request of the call that has no numbered reply or handler.
void FakeBackend::setReply(Call call, Reply reply)
{
    std::lock_guard guard(d->mutex);
    d->constant[call] = std::move(reply);
}

// The reply for the number-th request only, counting from 1 per call.
void FakeBackend::setReply(Call call, int number, Reply reply)
{
    std::lock_guard guard(d->mutex);
    d->numbered[call][number] = std::move(reply);
}

void FakeBackend::setDefaultDelay(std::chrono::milliseconds delay)
{
    std::lock_guard guard(d->mutex);
    d->defaultDelay = delay;
}

// The handler is copied out and run without the lock for every request of the call that has no
// numbered reply.
void FakeBackend::setHandler(Call call, Handler handler)
{
    std::lock_guard guard(d->mutex);
    d->handlers[call] = std::move(handler);
}

// A copy of the whole log, in the order the requests were numbered.
std::vector<FakeBackend::Request> FakeBackend::requests() const
{
    std::lock_guard guard(d->mutex);
    return d->log;
}

std::vector<FakeBackend::Request> FakeBackend::requests(Call call) const
{
    std::lock_guard guard(d->mutex);
    std::vector<Request> out;
    std::copy_if(
        d->log.begin(), d->log.end(), std::back_inserter(out), [call](const Request& r) { return r.call == call; });
    return out;
}

// Zero for a call that never arrived.
int FakeBackend::maxInFlight(Call call) const
{
    std::lock_guard guard(d->mutex);
    const auto it = d->maxInFlight.find(call);
    return it == d->maxInFlight.end() ? 0 : it->second;
}

void FakeBackend::setObserver(std::function<void(const Request&)> observer)
{
    std::lock_guard guard(d->mutex);
    d->observer = std::move(observer);
}

QString FakeBackend::callName(Call call)
{
    switch (call) {
    case Call::transcribe:
        return QStringLiteral("transcribe");
    case Call::quotaProbe:
        return QStringLiteral("quota-probe");
    case Call::correct:
        return QStringLiteral("correct");
    case Call::consentEvent:
        return QStringLiteral("consent-event");
    case Call::performanceEvent:
        return QStringLiteral("performance-event");
    case Call::deleteAccount:
        return QStringLiteral("delete-account");
    case Call::clipUpload:
        return QStringLiteral("clip-upload");
    case Call::contributionRow:
        return QStringLiteral("contribution-row");
    case Call::authSignup:
        return QStringLiteral("auth-signup");
    case Call::authAuthorize:
        return QStringLiteral("auth-authorize");
    case Call::authTokenPKCE:
        return QStringLiteral("auth-token-pkce");
    case Call::authTokenRefresh:
        return QStringLiteral("auth-token-refresh");
    case Call::authUser:
        return QStringLiteral("auth-user");
    case Call::authLogout:
        return QStringLiteral("auth-logout");
    case Call::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// Each call makes a new random id. An empty provider gives an anonymous user with no identities.
QJsonObject FakeBackend::authUser(const QString& provider, const QString& email, const QJsonObject& metadata)
{
    QJsonArray identities;
    if (!provider.isEmpty())
        identities.append(QJsonObject {{QStringLiteral("provider"), provider}});
    return {{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {QStringLiteral("email"), email}, {QStringLiteral("is_anonymous"), provider.isEmpty()},
        {QStringLiteral("user_metadata"), metadata}, {QStringLiteral("identities"), identities}};
}

void FakeBackend::setAnonKey(const QString& anonKey)
{
    std::lock_guard guard(d->mutex);
    d->auth.anonKey = anonKey;
}

void FakeBackend::setOAuthUser(const QJsonObject& user)
{
    std::lock_guard guard(d->mutex);
    d->auth.oauthUser = user;
}

void FakeBackend::setAuthSessionLifetime(std::chrono::seconds lifetime)
{
    std::lock_guard guard(d->mutex);
    d->auth.lifetime = lifetime.count();
}

// The session counts as issued before any request, so its tokens work with the user, refresh and
// logout calls.
QJsonObject FakeBackend::issueAuthSession(const QJsonObject& user)
{
    std::lock_guard guard(d->mutex);
    return d->auth.issue(user);
}

// Two entries per session, access token then refresh token, in issue order, revoked and expired
// sessions included.
QStringList FakeBackend::issuedAuthTokens() const
{
    std::lock_guard guard(d->mutex);
    QStringList tokens;
    for (const auto& s : d->auth.sessions)
        tokens << s.accessToken << s.refreshToken;
    return tokens;
}

bool FakeBackend::isAuthSessionLive(const QString& accessToken) const
{
    std::lock_guard guard(d->mutex);
    return d->auth.live(accessToken) != nullptr;
}
