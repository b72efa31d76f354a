/*
 * Decodes the backend's quota report, from JSON text or from an already parsed value, and merges
 * it into the stored snapshot. The text overload only parses and then hands the object to the
 * value overload. That overload checks the five keys one by one and clears a shared ok flag on any
 * wrong type, so one bad key rejects the whole report.
 */
#include "QuotaPayload.h"

#include "kit/core/JsonValues.h"
#include "kit/store/QuotaSnapshot.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A present number must be a whole one; anything else fails the whole payload.
std::optional<qint64> integerOf(const QJsonValue& v, bool& ok)
{
    const std::optional<qint64> value = JsonValues::integer(v);
    if (!value)
        ok = false;
    return value;
}

} // namespace

std::optional<QuotaPayload> QuotaPayload::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    QuotaPayload p;
    bool ok = true;
    // A null value counts the same as a missing key, so {"tier": null} leaves tier unset instead
    // of failing the payload.
    auto present = [&](const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isUndefined() || v.isNull() ? QJsonValue(QJsonValue::Undefined) : v;
    };

    if (const QJsonValue v = present("tier"); !v.isUndefined()) {
        if (v.isString())
            p.tier = v.toString();
        else
            ok = false;
    }
    if (const QJsonValue v = present("limit_seconds"); !v.isUndefined())
        p.limitSeconds = integerOf(v, ok);
    if (const QJsonValue v = present("remaining_seconds"); !v.isUndefined())
        p.remainingSeconds = integerOf(v, ok);
    if (const QJsonValue v = present("best_allowed"); !v.isUndefined()) {
        if (v.isBool())
            p.bestAllowed = v.toBool();
        else
            ok = false;
    }
    if (const QJsonValue v = present("credit_seconds"); !v.isUndefined())
        p.creditSeconds = integerOf(v, ok);

    // The check comes once, after every key has been looked at, so a bad key anywhere gives no
    // report at all.
    if (!ok)
        return std::nullopt;
    return p;
}

std::optional<QuotaPayload> QuotaPayload::decode(const QByteArray& json)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Invalid JSON and a top-level array both give nothing, just as a non-object value does in the
    // overload above.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return decode(QJsonValue(doc.object()));
}

void QuotaPayload::apply() const
{
    QuotaSnapshot::merge(tier, limitSeconds, remainingSeconds, bestAllowed, creditSeconds);
}
