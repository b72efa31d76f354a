/*
 * Serves canned HTTP responses on loopback for tests, chosen by the exact request path. The
 * constructor only registers a catch-all GET handler. start() binds the port and launches the
 * listen thread, and url() is meaningful only after that succeeds. serve() replaces entries under
 * the mutex that the handler also takes, and the destructor sets stopped and notifies, so delayed
 * answers end early.
 */
#include "FileServer.h"

#include "ListenThread.h"

#include <httplib.h>

#include <QMap>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct FileServer::Private {
    httplib::Server server;
    std::thread thread;
    int port = -1;
    std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    // Each handler copies out its entry under the mutex and then works on that copy.
    QMap<QString, Entry> entries;
    std::atomic<int> requests {0};
};

FileServer::FileServer()
    : d(std::make_unique<Private>())
{
    // One request per connection: a kept-alive connection would hold the server's stop for seconds.
    d->server.set_keep_alive_max_count(1);
    d->server.Get(".*", [this](const httplib::Request& in, httplib::Response& out) {
        Entry entry;
        {
            std::unique_lock lock(d->mutex);
            // The lookup uses the path alone, so a query string does not select an entry; unknown
            // paths get a plain-text 404.
            const auto found = d->entries.constFind(QString::fromStdString(in.path));
            entry = found != d->entries.constEnd() ? *found : Entry {404, "not here", "text/plain", {}, {}};
            // A late answer, cut short when the test ends.
            if (entry.delay.count() > 0 && d->stopping.wait_for(lock, entry.delay, [this] { return d->stopped; })) {
                // Stopped during the delay: the request counts as given up, and the response is
                // left as it was.
                ++d->requests;
                return;
            }
        }
        // Status, headers and body come from the copied entry outside the lock, so a concurrent
        // serve() does not change this answer.
        out.status = entry.status;
        if (!entry.disposition.isEmpty())
            out.set_header("Content-Disposition", entry.disposition.toStdString());
        out.set_content(entry.body.toStdString(), entry.contentType.toStdString());
        ++d->requests;
    });
}

FileServer::~FileServer()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopped = true;
    }
    d->stopping.notify_all();
    d->server.stop();
    // joinable is checked because start() may never have been called, or may have failed to bind.
    if (d->thread.joinable())
        d->thread.join();
}

bool FileServer::start()
{
    d->port = d->server.bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        return false;
    d->thread = startListenThread(d->server);
    return true;
}

void FileServer::serve(const QString& path, Entry entry)
{
    std::lock_guard lock(d->mutex);
    d->entries[path] = std::move(entry);
}

QUrl FileServer::url(const QString& pathAndQuery) const
{
    // pathAndQuery is appended as it stands, so it must begin with a slash; before a successful
    // start() the port is -1.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(d->port).arg(pathAndQuery));
}

int FileServer::requestCount() const
{
    // Atomic and read without the mutex; a request is counted only after its response is filled or
    // given up.
    return d->requests;
}
