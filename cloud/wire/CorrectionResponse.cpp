/*
 * Reads a correct reply with ProxyWire's object parser and keeps its text only when it is a
 * non-empty string.
 */
#include "CorrectionResponse.h"

#include "ProxyWire.h"

#include <QJsonObject>
#include <QJsonValue>

std::optional<CorrectionResponse> CorrectionResponse::decode(const QByteArray& body)
{
    const auto o = ProxyWire::jsonObject(body);
    const QJsonValue value = o ? o->value(QStringLiteral("text")) : QJsonValue();
    // An unparsable body leaves value undefined, so it is refused here too.
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return CorrectionResponse {value.toString()};
}
