/*
 * Builds each kind of backend refusal and renders it for the user. server, rejected and capacity
 * errors store a message translated when they are created, while limitReached and timedOut compose
 * their text in description(), from the limit fields or a fixed sentence.
 */
#include "ProxyError.h"

#include <algorithm>

ProxyError ProxyError::limitReached(std::optional<qint64> limitSeconds, std::optional<qint64> remaining)
{
    ProxyError e;
    e.kind = Kind::limitReached;
    e.limitSeconds = limitSeconds;
    // Both values are optional; description() uses remaining only when it is at least one second.
    e.remaining = remaining;
    return e;
}

ProxyError ProxyError::server()
{
    ProxyError e;
    e.kind = Kind::server;
    // Translated now, so the text stays in the interface language of the moment the error was
    // made.
    e.message = tr("Something went wrong on our end. Please try again shortly.");
    return e;
}

ProxyError ProxyError::rejected(Rejection why)
{
    ProxyError e;
    e.kind = Kind::rejected;
    // Every Rejection has a case, so each rejected error carries a message.
    switch (why) {
    case Rejection::unreadable:
        e.message = tr("That recording couldn't be read. Please try again.");
        break;
    case Rejection::tooShort:
        e.message = tr("That recording was too short. Hold the button and speak for at least a second.");
        break;
    case Rejection::tooLong:
        e.message = tr("That recording is too long. Try breaking it into shorter notes.");
        break;
    case Rejection::noAudio:
        e.message = tr("No audio was captured. Please try again.");
        break;
    case Rejection::notTranscribed:
        e.message = tr("That recording couldn't be transcribed. Please try again.");
        break;
    }
    return e;
}

ProxyError ProxyError::capacity()
{
    ProxyError e;
    e.kind = Kind::capacity;
    e.message = tr("Meravox is at capacity right now. Please try again shortly.");
    return e;
}

// No message is stored: description() supplies the timed-out text.
ProxyError ProxyError::timedOut()
{
    ProxyError e;
    e.kind = Kind::timedOut;
    return e;
}

QString ProxyError::description() const
{
    switch (kind) {
    case Kind::limitReached: {
        // English in both interface languages.
        if (!limitSeconds)
            return QStringLiteral("Daily free limit reached. Try again tomorrow.");
        // Rounds up to whole minutes, at least one: 90 s gives 149 / 60 = 2, 60 s gives 1, and 0 s
        // gives 0, raised to 1.
        const qint64 minutes = std::max<qint64>(1, (*limitSeconds + 59) / 60);
        // Zero or negative remaining seconds, or none at all, fall through to the try-tomorrow
        // sentence.
        if (remaining && *remaining >= 1)
            return QStringLiteral("Daily free limit of %1 minutes reached for this clip. %2 seconds remain today.")
                .arg(minutes)
                .arg(*remaining);
        return QStringLiteral("Daily free limit of %1 minutes reached. Try again tomorrow.").arg(minutes);
    }
    case Kind::timedOut:
        return tr("The connection is too slow right now. Your recording is saved — tap Retry.");
    case Kind::server:
    case Kind::rejected:
    case Kind::capacity:
        break;
    }
    // Reached for server, rejected and capacity, which carry their text in message.
    return message;
}
