/*
 * Decodes a quota probe reply in three checks: the body must be an object, its "quota" must be
 * present and non-null, and QuotaPayload::decode must accept it.
 */
#include "QuotaProbeResponse.h"

#include "ProxyWire.h"

#include <QJsonObject>
#include <QJsonValue>

std::optional<QuotaProbeResponse> QuotaProbeResponse::decode(const QByteArray& body)
{
    const auto o = ProxyWire::jsonObject(body);
    if (!o)
        return std::nullopt;
    const QJsonValue value = o->value(QStringLiteral("quota"));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    std::optional<QuotaPayload> quota = QuotaPayload::decode(value);
    if (!quota)
        return std::nullopt;
    return QuotaProbeResponse {std::move(*quota)};
}
