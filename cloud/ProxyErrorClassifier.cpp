/*
 * Maps a non-200 transcription reply to a ProxyError, checking the decoded body's reason code
 * first, then keywords in its lower-cased error text, then the status. A 429 goes through
 * classifyLimit, which tells backend capacity, a daily limit with its quota, and an unexplained
 * 429 apart. The server's text reaches the log only after control characters are blanked.
 */
#include "ProxyErrorClassifier.h"

#include "cloud/wire/ErrorResponse.h"

#include "kit/log/Log.h"

namespace ProxyErrorClassifier {

namespace {

// The server's error text is shown as sent, minus any control characters that could forge
// further lines or rewrite a terminal.
void diagnostic(QString line)
{
    // Each C0 control character and DEL becomes a space, so the server's text stays on one log
    // line.
    for (QChar& c : line)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    qCInfo(lcMeravox).noquote() << line;
}

} // namespace

ProxyError classify(int status, const QByteArray& body)
{
    const std::optional<ErrorResponse> decoded = ErrorResponse::decode(body);
    // Lower-cased so the keyword tests ignore case: "Audio Too Short" matches "too short".
    const QString errorText = decoded && decoded->error ? decoded->error->toLower() : QString();
    if (decoded && !errorText.isEmpty())
        diagnostic(QStringLiteral("transcribe %1 %2").arg(status).arg(errorText));
    else
        diagnostic(QStringLiteral("transcribe %1 with unparsable body").arg(status));

    const std::optional<QString> reason = decoded ? decoded->reason : std::nullopt;
    // A missing reason compares unequal to every string. Because the reason is tested first,
    // "capacity" wins even when the error text mentions a short recording.
    if (reason == QStringLiteral("capacity"))
        return ProxyError::capacity();
    if (reason == QStringLiteral("bad_audio"))
        return ProxyError::rejected(ProxyError::Rejection::unreadable);
    if (errorText.contains(QStringLiteral("too short")))
        return ProxyError::rejected(ProxyError::Rejection::tooShort);
    if (errorText.contains(QStringLiteral("too large")) || errorText.contains(QStringLiteral("too long"))
        || reason == QStringLiteral("too_large"))
        return ProxyError::rejected(ProxyError::Rejection::tooLong);
    if (errorText.contains(QStringLiteral("missing audio")) || errorText.contains(QStringLiteral("no audio")))
        return ProxyError::rejected(ProxyError::Rejection::noAudio);
    // A refusal that matched nothing is a rejection below 500 and a server error from 500 up: 400
    // gives notTranscribed, 503 gives server.
    if (status < 500)
        return ProxyError::rejected(ProxyError::Rejection::notTranscribed);
    return ProxyError::server();
}

LimitVerdict classifyLimit(const QByteArray& body)
{
    // A capacity reason is classified like any other refusal, which yields the capacity error; no
    // quota is returned.
    if (ErrorResponse::reasonOf(body) == QStringLiteral("capacity"))
        return {classify(429, body), std::nullopt};
    // A quota body counts as the daily limit only when it has limitSeconds; without one the reply
    // falls through to the transient case.
    if (std::optional<QuotaPayload> quota = QuotaPayload::decode(body); quota && quota->limitSeconds) {
        ProxyError limit = ProxyError::limitReached(quota->limitSeconds, quota->remainingSeconds);
        return {std::move(limit), std::move(quota)};
    }
    diagnostic(QStringLiteral("transcribe 429 without a quota body — treated as transient"));
    // Reported as capacity with no quota, so nothing is stored.
    return {ProxyError::capacity(), std::nullopt};
}

} // namespace ProxyErrorClassifier
