/*
 * Turns a request into one newline-ended text line and back, so a launch can pass it to the
 * running instance over the socket. decode() trims the line, matches the three bare verbs exactly,
 * and for "open " parses the rest strictly as a URL. A URL that fails isAcceptableUrl(), or any
 * other line, gives no request.
 */
#include "app/platform/InstanceRequest.h"

bool InstanceRequest::isAcceptableUrl(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("meravox");
}

QByteArray InstanceRequest::encode() const
{
    switch (kind) {
    case Kind::show:
        return QByteArrayLiteral("show\n");
    case Kind::toggle:
        return QByteArrayLiteral("toggle\n");
    case Kind::quit:
        return QByteArrayLiteral("quit\n");
    case Kind::openUrl:
        return QByteArrayLiteral("open ") + url.toEncoded() + '\n';
    }
    return {};
}

std::optional<InstanceRequest> InstanceRequest::decode(const QByteArray& line)
{
    const QByteArray text = line.trimmed();
    if (text == "show")
        return InstanceRequest {Kind::show, {}};
    if (text == "toggle")
        return InstanceRequest {Kind::toggle, {}};
    if (text == "quit")
        return InstanceRequest {Kind::quit, {}};
    if (text.startsWith("open ")) {
        const QUrl url = QUrl::fromEncoded(text.mid(5), QUrl::StrictMode);
        if (isAcceptableUrl(url))
            return InstanceRequest {Kind::openUrl, url};
    }
    return std::nullopt;
}
