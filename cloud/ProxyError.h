#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

// A transcription the backend declined or could not finish; description() is the user's text.
struct ProxyError {
    Q_DECLARE_TR_FUNCTIONS(ProxyError)

public:
    enum class Kind { limitReached, server, rejected, capacity, timedOut };
    // Why the backend refused the audio, for `rejected`.
    enum class Rejection { unreadable, tooShort, tooLong, noAudio, notTranscribed };

    Kind kind = Kind::server;
    std::optional<qint64> limitSeconds; // limitReached
    std::optional<qint64> remaining; // limitReached
    QString message; // server, rejected, capacity: fixed in the language of the moment it was made

    static ProxyError limitReached(std::optional<qint64> limitSeconds, std::optional<qint64> remaining);
    static ProxyError server();
    static ProxyError rejected(Rejection why);
    static ProxyError capacity();
    static ProxyError timedOut();

    QString description() const;
};
