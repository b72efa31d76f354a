#include "FakeBackend.h"

#include "store/SharedStore.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

struct FakeBackend::State {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    std::vector<Request> log;
    std::map<Call, int> counts;
    std::map<Call, int> inFlight;
    std::map<Call, int> maxInFlight;
    std::map<Call, std::map<int, Reply>> numbered;
    std::map<Call, Reply> constant;
    std::map<Call, Handler> handlers;
    std::function<void(const Request&)> observer;
    std::chrono::milliseconds defaultDelay {0};
};

namespace {

FakeBackend::Call classify(const std::string& method, const std::string& path)
{
    using Call = FakeBackend::Call;
    const bool post = method == "POST";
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
    if (path.rfind("/storage/v1/object/clips/", 0) == 0)
        return Call::clipUpload;
    if (path == "/rest/v1/contributions")
        return Call::contributionRow;
    return Call::unknown;
}

FakeBackend::Reply defaultReply(const FakeBackend::Request& request)
{
    using Call = FakeBackend::Call;
    using Reply = FakeBackend::Reply;
    switch (request.call) {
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
        return Reply::json(200, {{QStringLiteral("Key"), request.path.mid(int(qstrlen("/storage/v1/object/")))}});
    case Call::contributionRow:
        return Reply::raw(201, {});
    case Call::unknown:
        break;
    }
    return Reply::json(404, {{QStringLiteral("error"), QStringLiteral("no such call")}});
}

} // namespace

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

FakeBackend::Reply FakeBackend::Reply::dropped()
{
    Reply r;
    r.drop = true;
    return r;
}

FakeBackend::FakeBackend()
    : d(std::make_unique<State>())
{
    auto handle = [this](const httplib::Request& in, httplib::Response& out) {
        // Delays count from arrival, so decoding the upload here does not lengthen them.
        const auto arrival = std::chrono::steady_clock::now();
        Request request;
        request.call = classify(in.method, in.path);
        request.method = QString::fromStdString(in.method);
        request.path = QString::fromStdString(in.path);
        for (const auto& [name, value] : in.headers)
            request.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
        request.body = QByteArray::fromStdString(in.body);
        request.receivedAt = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        QJsonParseError error {};
        const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
        if (error.error == QJsonParseError::NoError && doc.isObject())
            request.json = doc.object();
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
            request.number = ++d->counts[request.call];
            const int now = ++d->inFlight[request.call];
            d->maxInFlight[request.call] = std::max(d->maxInFlight[request.call], now);
            d->log.push_back(request);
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
        if (!scripted)
            reply = handler ? handler(request) : defaultReply(request);
        {
            std::lock_guard guard(d->mutex);
            if (reply.delay.count() == 0)
                reply.delay = d->defaultDelay;
        }
        std::function<void(const Request&)> observer;
        {
            std::lock_guard guard(d->mutex);
            observer = d->observer;
        }
        if (observer)
            observer(request);
        if (reply.onReceived)
            reply.onReceived();
        if (reply.delay.count() > 0) {
            std::unique_lock lock(d->mutex);
            d->stopping.wait_until(lock, arrival + reply.delay, [this] { return d->stopped; });
        }
        {
            std::lock_guard guard(d->mutex);
            --d->inFlight[request.call];
        }

        out.status = reply.status;
        if (reply.drop) {
            out.set_content_provider(64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        out.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    };
    // One request per connection: a stop never waits for an idle keep-alive connection to time out.
    d->server.set_keep_alive_max_count(1);
    d->server.Post(".*", handle);
    d->server.Get(".*", handle);
    d->server.Put(".*", handle);
    d->server.Delete(".*", handle);
}

FakeBackend::~FakeBackend()
{
    stop();
}

bool FakeBackend::start(int port)
{
    if (port == 0)
        d->port = d->server.bind_to_any_port("127.0.0.1");
    else
        d->port = d->server.bind_to_port("127.0.0.1", port) ? port : -1;
    if (d->port <= 0)
        return false;
    // The socket already listens; connections wait in its backlog until the loop accepts them.
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    return true;
}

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

void FakeBackend::useAsBackend(const QString& anonKey) const
{
    SharedStore::store().setString(QString::fromLatin1(SharedStore::Key::backendURL), baseURL().toString());
    SharedStore::store().setString(QString::fromLatin1(SharedStore::Key::backendAnonKey), anonKey);
}

void FakeBackend::setReply(Call call, Reply reply)
{
    std::lock_guard guard(d->mutex);
    d->constant[call] = std::move(reply);
}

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

void FakeBackend::setHandler(Call call, Handler handler)
{
    std::lock_guard guard(d->mutex);
    d->handlers[call] = std::move(handler);
}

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
    case Call::unknown:
        break;
    }
    return QStringLiteral("unknown");
}
