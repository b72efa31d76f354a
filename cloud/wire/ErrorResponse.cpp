/*
 * Parses a refusal body with ProxyWire::jsonObject and reads each optional key through
 * JsonValues::optionalString, whose false return fails the whole decode.
 */
#include "ErrorResponse.h"

#include "ProxyWire.h"
#include "kit/core/JsonValues.h"

std::optional<ErrorResponse> ErrorResponse::decode(const QByteArray& body)
{
    const auto o = ProxyWire::jsonObject(body);
    if (!o)
        return std::nullopt;
    ErrorResponse r;
    if (!JsonValues::optionalString(*o, QLatin1StringView("error"), r.error)
        || !JsonValues::optionalString(*o, QLatin1StringView("reason"), r.reason))
        return std::nullopt;
    return r;
}

std::optional<QString> ErrorResponse::reasonOf(const QByteArray& body)
{
    const auto o = ProxyWire::jsonObject(body);
    std::optional<QString> reason;
    // Reads only "reason", so a malformed "error" key cannot hide a usable reason.
    if (!o || !JsonValues::optionalString(*o, QLatin1StringView("reason"), reason))
        return std::nullopt;
    return reason;
}
