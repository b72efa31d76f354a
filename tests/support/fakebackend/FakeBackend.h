#pragma once

#include "UploadedAudio.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The product's backend on 127.0.0.1 at a random port, over real HTTP. Every call of the client
// is recorded (headers, decoded JSON, the uploaded audio decoded back to samples) and every reply
// can be scripted: status, body, delay or a dropped connection, for all requests of a call or for
// its n-th request.
class FakeBackend {
public:
    enum class Call {
        transcribe, // POST functions/v1/transcribe
        quotaProbe, // GET functions/v1/transcribe
        correct,
        consentEvent,
        performanceEvent,
        deleteAccount,
        clipUpload, // POST storage/v1/object/clips/<path>
        contributionRow, // POST rest/v1/contributions
        authSignup, // POST auth/v1/signup (anonymous sign-in)
        authAuthorize, // GET auth/v1/authorize (what the browser opens)
        authTokenPKCE, // POST auth/v1/token?grant_type=pkce
        authTokenRefresh, // POST auth/v1/token?grant_type=refresh_token
        authUser, // GET auth/v1/user
        authLogout, // POST auth/v1/logout?scope=global|local
        unknown,
    };

    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers;
        std::chrono::milliseconds delay {0};
        // Send the headers, then close the connection before the body.
        bool drop = false;
        // Send the body one byte at a time, each this long after the one before.
        std::chrono::milliseconds drip {0};
        // Runs on the server's thread when the request has arrived, before the delay.
        std::function<void()> onReceived;

        static Reply json(int status, const QJsonObject& body);
        static Reply raw(int status, const QByteArray& body);
        static Reply text(const QString& transcript); // 200 {"text": transcript}
        static Reply dropped();
    };

    struct Request {
        Call call = Call::unknown;
        int number = 0; // 1-based, counted per call
        QString method;
        QString path;
        QMap<QString, QString> query;
        QMap<QString, QString> headers; // names in lower case
        QByteArray body;
        std::optional<QJsonObject> json;
        std::optional<UploadedAudio> audio;
        double receivedAt = 0; // seconds on the monotonic clock

        QString header(const QString& name) const { return headers.value(name.toLower()); }
        bool hasHeader(const QString& name) const { return headers.contains(name.toLower()); }
    };

    using Handler = std::function<Reply(const Request&)>;

    FakeBackend();
    ~FakeBackend();
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    // Listens on 127.0.0.1:port (0 picks a free port). False when the port cannot be bound.
    bool start(int port = 0);
    void stop();
    int port() const;
    QUrl baseURL() const;

    // Points the client at this server through the shared store's backend settings.
    void useAsBackend(const QString& anonKey = QStringLiteral("test-anon-key")) const;

    void setReply(Call call, Reply reply);
    void setReply(Call call, int number, Reply reply);
    void setHandler(Call call, Handler handler);
    // Holds every reply that has no delay of its own this long.
    void setDefaultDelay(std::chrono::milliseconds delay);

    std::vector<Request> requests() const;
    std::vector<Request> requests(Call call) const;
    // Most requests of the call being handled at the same moment.
    int maxInFlight(Call call) const;
    // Called for every recorded request (on the server's thread).
    void setObserver(std::function<void(const Request&)> observer);

    static QString callName(Call call);

    // The auth service keeps users and sessions like the real one: anonymous sign-up, the PKCE
    // code flow (the authorize endpoint grants at once and redirects with a code, as a browser
    // would after the provider's consent), rotating refresh tokens, revocation on logout. Every
    // auth call needs the "apikey" header with the anonymous key given to useAsBackend().

    // The anonymous key auth calls must carry (useAsBackend() sets it too).
    void setAnonKey(const QString& anonKey);
    // A user as the auth service describes one; an empty provider makes an anonymous user.
    static QJsonObject authUser(const QString& provider, const QString& email = {}, const QJsonObject& metadata = {});
    // The user the authorize endpoint signs in next (a Google user by default).
    void setOAuthUser(const QJsonObject& user);
    // How long sessions issued from now on stay valid (one hour by default).
    void setAuthSessionLifetime(std::chrono::seconds lifetime);
    // A session the server knows, as if issued earlier, in the form the auth service sends it.
    QJsonObject issueAuthSession(const QJsonObject& user);
    // Every access and refresh token issued so far.
    QStringList issuedAuthTokens() const;
    // Whether the access token belongs to a session that is neither revoked nor expired.
    bool isAuthSessionLive(const QString& accessToken) const;

private:
    struct State;
    std::unique_ptr<State> d;
};
