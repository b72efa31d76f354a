#pragma once

#include "UploadedAudio.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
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
        unknown,
    };

    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        std::chrono::milliseconds delay {0};
        // Send the headers, then close the connection before the body.
        bool drop = false;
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

private:
    struct State;
    std::unique_ptr<State> d;
};
