// The JSON reading rules shared by the history file, the learned corrections and the backend's
// replies.
#include "kit/core/JsonValues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

TEST(JsonValues, IntegersAreExactWholeNumbersOnly)
{
    const struct {
        QJsonValue value;
        std::optional<qint64> expected;
    } cases[] = {
        {QJsonValue(0), 0},
        {QJsonValue(-42), -42},
        {QJsonValue(9007199254740992.0), qint64(9007199254740992)},
        {QJsonValue(-9007199254740992.0), qint64(-9007199254740992)},
        // Past 2^53 a double no longer tells neighbouring integers apart.
        {QJsonValue(9007199254740994.0), std::nullopt},
        {QJsonValue(1e19), std::nullopt},
        {QJsonValue(12.5), std::nullopt},
        {QJsonValue(std::numeric_limits<double>::infinity()), std::nullopt},
        {QJsonValue(QStringLiteral("12")), std::nullopt},
        {QJsonValue(true), std::nullopt},
        {QJsonValue(QJsonValue::Null), std::nullopt},
        {QJsonValue(QJsonValue::Undefined), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonValues::integer(c.value), c.expected)
            << QJsonDocument(QJsonArray {c.value}).toJson().toStdString();
}

TEST(JsonValues, OptionalStringsAbsentNullPresentOrWrong)
{
    const QJsonObject object = QJsonDocument::fromJson(R"({"text":"selam","none":null,"number":3})").object();
    const struct {
        const char* key;
        bool ok;
        std::optional<QString> out;
    } cases[] = {
        {"text", true, QStringLiteral("selam")},
        {"none", true, std::nullopt},
        {"missing", true, std::nullopt},
        // A wrong type fails the record and leaves the field as it was.
        {"number", false, QStringLiteral("before")},
    };
    for (const auto& c : cases) {
        std::optional<QString> out = QStringLiteral("before");
        EXPECT_EQ(JsonValues::optionalString(object, QLatin1StringView(c.key), out), c.ok) << c.key;
        EXPECT_EQ(out, c.out) << c.key;
    }
}

TEST(JsonValues, DatesCountSecondsFrom2001)
{
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    EXPECT_EQ(JsonValues::referenceDate(), reference);
    const QDateTime when(QDate(2026, 3, 1), QTime(12, 30, 15, 250), QTimeZone::utc());
    const double seconds = JsonValues::secondsSinceReferenceDate(when);
    EXPECT_DOUBLE_EQ(seconds, double(reference.msecsTo(when)) / 1000.0);
    EXPECT_EQ(JsonValues::dateFromReferenceSeconds(seconds), when);
    // A date in another zone is the same instant.
    EXPECT_DOUBLE_EQ(JsonValues::secondsSinceReferenceDate(when.toTimeZone(QTimeZone("Africa/Addis_Ababa"))), seconds);
    EXPECT_EQ(JsonValues::dateFromReferenceSeconds(-1.5), reference.addMSecs(-1500));
    // Absurd values are clamped instead of overflowing the millisecond count.
    EXPECT_EQ(JsonValues::dateFromReferenceSeconds(1e300), reference.addMSecs(qint64(1e15)));
    EXPECT_EQ(JsonValues::dateFromReferenceSeconds(-1e300), reference.addMSecs(-qint64(1e15)));
}
