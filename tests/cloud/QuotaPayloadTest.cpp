/*
 * Checks that QuotaPayload::decode accepts a JSON object holding any subset of the quota keys,
 * treats null as absent and ignores unknown keys. It also checks that decode rejects the whole
 * payload when any known key has the wrong type, or when the body is not a JSON object at all.
 */
#include "cloud/QuotaPayload.h"

#include <gtest/gtest.h>

TEST(CloudQuotaPayload, DecodesPresentKeysAndTreatsNullAsAbsent)
{
    const auto p = QuotaPayload::decode(QByteArrayLiteral(
        R"({"tier":"free","limit_seconds":600,"remaining_seconds":-5,"best_allowed":false,"credit_seconds":null,"extra":[1]})"));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->tier, QStringLiteral("free"));
    EXPECT_EQ(p->limitSeconds, 600);
    EXPECT_EQ(p->remainingSeconds, -5);
    EXPECT_EQ(p->bestAllowed, false);
    EXPECT_FALSE(p->creditSeconds.has_value());

    // An empty object still decodes, with every field left empty.
    const auto empty = QuotaPayload::decode(QByteArrayLiteral("{}"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(
        empty->tier || empty->limitSeconds || empty->remainingSeconds || empty->bestAllowed || empty->creditSeconds);
}

TEST(CloudQuotaPayload, OneKeyOfTheWrongTypeFailsTheWholePayload)
{
    // Each body yields no payload: fractional, string, boolean or overflowing numbers, a
    // non-string tier, a non-boolean best_allowed, a top-level array, plain text and an empty
    // body.
    const char* bodies[] = {
        R"({"tier":"free","limit_seconds":12.5})",
        R"({"tier":"free","limit_seconds":"12"})",
        R"({"remaining_seconds":true})",
        R"({"credit_seconds":1e300})",
        R"({"tier":7})",
        R"({"best_allowed":"yes"})",
        R"({"best_allowed":1})",
        R"([{"tier":"free"}])",
        R"(not json)",
        "",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(QuotaPayload::decode(QByteArray(body)).has_value());
    }
}
