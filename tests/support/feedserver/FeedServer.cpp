/*
 * Serves a signed release feed over loopback HTTP for tests, with a fresh Ed25519 key pair for
 * each instance. The constructor creates the key, registers two GET handlers, binds a port and
 * starts listening, so the object is ready as soon as it exists. All changeable state sits in
 * Private behind one mutex that the handler threads and the setters share. The hang wait uses a
 * condition variable on that mutex, which both setHang() and the destructor signal. publish() sets
 * the feed and its matching signature; the other setters each change one thing to produce broken
 * answers.
 */
#include "FeedServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ListenThread.h"
#include <chrono>
#include <condition_variable>

#include <httplib.h>
#include <mutex>
#include <sodium.h>
#include <thread>

struct FeedServer::Private {
    httplib::Server server;
    std::thread thread;
    int port = -1;
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    // Kept because crypto_sign_seed_keypair is deterministic: the seed alone recreates both keys,
    // and secretSeed() hands out only the seed.
    unsigned char seed[crypto_sign_SEEDBYTES];

    // Guards every field below; it is mutable so the const feedRequests() can lock it.
    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    QByteArray feed;
    std::optional<QByteArray> signature;
    // Zero means the feed is served; any other value is sent as the status with an empty body.
    int feedStatus = 0;
    bool hang = false;
    // Counted as each request arrives, including requests then held by the hang or answered with
    // feedStatus.
    int feedRequests = 0;
};

FeedServer::FeedServer()
    : d(std::make_unique<Private>())
{
    // sodium_init must succeed before any randombytes or signing call; if it fails, the test
    // process aborts.
    if (sodium_init() < 0)
        qFatal("libsodium could not start");
    randombytes_buf(d->seed, sizeof d->seed);
    crypto_sign_seed_keypair(d->publicKey, d->secretKey, d->seed);

    // One request per connection, so no kept-alive connection holds up the server's stop.
    d->server.set_keep_alive_max_count(1);
    d->server.Get("/feed.json", [this](const httplib::Request&, httplib::Response& out) {
        std::unique_lock lock(d->mutex);
        ++d->feedRequests;
        if (d->hang) {
            // Waits with the mutex released, and wakes when the hang is lifted or the server is
            // being destroyed; on destruction the handler returns with the response left
            // untouched.
            d->stopping.wait(lock, [this] { return d->stopped || !d->hang; });
            if (d->stopped)
                return;
        }
        // Checked after the hang, so a released request answers with whatever status is set at the
        // moment it is released.
        if (d->feedStatus) {
            out.status = d->feedStatus;
            return;
        }
        out.set_content(d->feed.toStdString(), "application/json");
    });
    d->server.Get("/feed.json.sig", [this](const httplib::Request&, httplib::Response& out) {
        std::lock_guard lock(d->mutex);
        // With no signature set, for example after setSignature(std::nullopt), the signature path
        // answers 404.
        if (!d->signature) {
            out.status = 404;
            return;
        }
        out.set_content(d->signature->toStdString(), "text/plain");
    });
    // The system picks the port, on loopback only; failing to bind is fatal because no test could
    // run without the server.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        qFatal("the feed server could not listen on loopback");
    d->thread = startListenThread(d->server);
}

FeedServer::~FeedServer()
{
    {
        std::lock_guard lock(d->mutex);
        // Set under the lock before notifying, so a handler checking its predicate cannot miss the
        // flag and wait again.
        d->stopped = true;
    }
    d->stopping.notify_all();
    // Parked handlers are woken first, so they return instead of staying blocked while the server
    // stops and the listen thread is joined.
    d->server.stop();
    d->thread.join();
}

QUrl FeedServer::feedURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(d->port));
}

QByteArray FeedServer::publicKey() const
{
    // Example: the 32-byte key becomes 44 base64 characters.
    return QByteArray(reinterpret_cast<const char*>(d->publicKey), sizeof d->publicKey).toBase64();
}

QByteArray FeedServer::secretSeed() const
{
    return QByteArray(reinterpret_cast<const char*>(d->seed), sizeof d->seed).toBase64();
}

// Builds {"releases": [...]} in list order. Each entry derives notes in two languages, a release
// page and a deb download from its version; toJson gives indented output.
QByteArray FeedServer::feed(const QList<Release>& releases)
{
    QJsonArray list;
    for (const Release& r : releases) {
        list.append(QJsonObject {
            {QStringLiteral("version"), r.version},
            {QStringLiteral("date"), r.date},
            {QStringLiteral("notes"),
                QJsonObject {{QStringLiteral("en"), QStringLiteral("Notes for %1").arg(r.version)},
                    {QStringLiteral("am"), QStringLiteral("የ%1 ማስታወሻ").arg(r.version)}}},
            {QStringLiteral("page"), QStringLiteral("https://example.org/releases/%1").arg(r.version)},
            {QStringLiteral("downloads"),
                QJsonObject {{QStringLiteral("deb"),
                    QStringLiteral("https://example.org/meravox_%1_amd64.deb").arg(r.version)}}},
        });
    }
    return QJsonDocument(QJsonObject {{QStringLiteral("releases"), list}}).toJson();
}

QByteArray FeedServer::sign(const QByteArray& bytes) const
{
    unsigned char signature[crypto_sign_BYTES];
    // A detached signature over the exact bytes, so the feed must be served byte for byte as
    // signed for it to verify.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(bytes.constData()),
        size_t(bytes.size()), d->secretKey);
    // The 64 signature bytes become 88 base64 characters plus a newline, an 89-byte line.
    return QByteArray(reinterpret_cast<const char*>(signature), sizeof signature).toBase64() + '\n';
}

void FeedServer::publish(const QByteArray& feed)
{
    // Signs before taking the lock; both fields then change in one locked step, so neither handler
    // ever sees a half-updated pair.
    const QByteArray signature = sign(feed);
    std::lock_guard lock(d->mutex);
    d->feed = feed;
    d->signature = signature;
}

void FeedServer::setFeedOnly(const QByteArray& feed)
{
    std::lock_guard lock(d->mutex);
    d->feed = feed;
}

void FeedServer::setSignature(std::optional<QByteArray> signatureLine)
{
    std::lock_guard lock(d->mutex);
    // std::nullopt removes the signature, and its path then answers 404.
    d->signature = std::move(signatureLine);
}

void FeedServer::setFeedStatus(int status)
{
    std::lock_guard lock(d->mutex);
    d->feedStatus = status;
}

void FeedServer::setHang(bool hang)
{
    {
        std::lock_guard lock(d->mutex);
        d->hang = hang;
    }
    // Lifting the hang (false) releases parked handlers at once; setting it (true) wakes them only
    // briefly, since their predicate still fails.
    d->stopping.notify_all();
}

int FeedServer::feedRequests() const
{
    std::lock_guard lock(d->mutex);
    return d->feedRequests;
}
