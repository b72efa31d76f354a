#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

// Files on 127.0.0.1 over real HTTP, as a browser or another application would offer them in a
// drag: each path answers with its own status, type, Content-Disposition and delay.
class FileServer {
public:
    struct Entry {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        QByteArray disposition;
        std::chrono::milliseconds delay {0};
    };

    FileServer();
    ~FileServer();
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;

    bool start();
    // Unknown paths answer 404.
    void serve(const QString& path, Entry entry);
    QUrl url(const QString& pathAndQuery) const;
    // Requests answered or given up so far.
    int requestCount() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
