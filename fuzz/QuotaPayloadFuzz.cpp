// The backend's quota report on any bytes: both ways in (raw bytes, a parsed JSON value) agree.
#include "cloud/QuotaPayload.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
bool same(const QuotaPayload& a, const QuotaPayload& b)
{
    return a.tier == b.tier && a.limitSeconds == b.limitSeconds && a.remainingSeconds == b.remainingSeconds
        && a.bestAllowed == b.bestAllowed && a.creditSeconds == b.creditSeconds;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto payload = QuotaPayload::decode(bytes);
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject()) {
        if (payload)
            std::abort(); // only an object is a report
        return 0;
    }
    const auto fromValue = QuotaPayload::decode(QJsonValue(document.object()));
    if (payload.has_value() != fromValue.has_value() || (payload && !same(*payload, *fromValue)))
        std::abort();
    return 0;
}
