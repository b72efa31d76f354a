/*
 * Decodes a transcribe reply: the string text alone decides success, and a quota that is missing,
 * null or rejected leaves the optional empty.
 */
#include "TranscriptionResponse.h"

#include "ProxyWire.h"

#include <QJsonObject>
#include <QJsonValue>

std::optional<TranscriptionResponse> TranscriptionResponse::decode(const QByteArray& body)
{
    const auto o = ProxyWire::jsonObject(body);
    if (!o)
        return std::nullopt;
    const QJsonValue text = o->value(QStringLiteral("text"));
    if (!text.isString())
        return std::nullopt;
    TranscriptionResponse r {text.toString(), std::nullopt};
    // A missing or null quota is skipped without calling the decoder.
    if (const QJsonValue quota = o->value(QStringLiteral("quota")); !quota.isUndefined() && !quota.isNull())
        r.quota = QuotaPayload::decode(quota);
    return r;
}
