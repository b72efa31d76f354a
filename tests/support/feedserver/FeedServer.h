#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// A release feed at http://127.0.0.1:<port>/feed.json with its signature at /feed.json.sig, on its
// own thread. publish() signs with the server's own Ed25519 key; the other setters break things.
class FeedServer {
public:
    struct Release {
        QString version;
        QString date = QStringLiteral("2027-01-05");
    };

    FeedServer();
    ~FeedServer();
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    QUrl feedURL() const;
    // The key that verifies what publish() signs: 32 bytes in base64.
    QByteArray publicKey() const;
    // The key's secret seed in base64, as meravox-feedsign keeps it in its key file.
    QByteArray secretSeed() const;

    // A feed in the published shape, pages and downloads under https://example.org/.
    static QByteArray feed(const QList<Release>& releases);
    // Serves `feed` and its correct signature.
    void publish(const QByteArray& feed);
    // Serves `feed` with whatever signature text is set now (nothing: 404).
    void setFeedOnly(const QByteArray& feed);
    void setSignature(std::optional<QByteArray> signatureLine);
    // The signature of `bytes` by this server's key, as one base64 line.
    QByteArray sign(const QByteArray& bytes) const;
    // Answer the feed with this status and an empty body (0: serve the feed).
    void setFeedStatus(int status);
    // Accept feed requests and answer none until the hang is lifted (or the server stops).
    void setHang(bool hang);

    int feedRequests() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
