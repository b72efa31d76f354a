#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

// The daily allowance as the backend reports it. Every key is optional, but one of the wrong JSON
// type fails the whole payload, which then counts as no report at all.
struct QuotaPayload {
    std::optional<QString> tier;
    std::optional<qint64> limitSeconds;
    std::optional<qint64> remainingSeconds;
    std::optional<bool> bestAllowed;
    std::optional<qint64> creditSeconds;

    static std::optional<QuotaPayload> decode(const QJsonValue& value);
    static std::optional<QuotaPayload> decode(const QByteArray& json);

    // Merges the report into the stored snapshot.
    void apply() const;
};
