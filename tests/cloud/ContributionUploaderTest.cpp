/*
 * Tests the contribution uploader. When data sharing consent is on, it sends a recording as a WAV
 * clip to storage and then a JSON row that describes it. The fixture turns consent on, and submit
 * blocks until the upload task ends. The tests check paths, headers and row fields; the consent,
 * duration, transcript and sample limits under which nothing is sent; the rounding and omission
 * rules for row fields; and that a failed step stops the row and is never retried.
 */
#include "cloud/ContributionUploader.h"
#include "CloudTestFixture.h"
#include "RunTask.h"
#include "kit/store/DeviceID.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

using Call = FakeBackend::Call;
using Reply = FakeBackend::Reply;

class CloudContribution : public CloudTest {
protected:
    // Consent is on by default, so only the refusal cases have to turn it off.
    void SetUp() override
    {
        CloudTest::SetUp();
        SharedStore::store().setBool(SharedStore::Key::dataSharingConsent.key(), true);
    }

    // final is the corrected text, if any; duration is in seconds.
    void submit(const std::vector<float>& samples, const QString& spoken, std::optional<QString> final, double duration)
    {
        runTask(ContributionUploader::submit(samples, spoken, std::move(final), duration));
    }
};

TEST_F(CloudContribution, UploadsTheClipThenItsRow)
{
    const std::vector<float> samples = tone(2);
    // Times read before and after submit bound the millisecond stamp in the clip's name.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    submit(samples, QStringLiteral("  ሰላም ዓለም \n"), QStringLiteral(" ሰላም፣ ዓለም። "), 4.25);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    const auto all = backend.requests();
    ASSERT_EQ(all.size(), 2u);
    const FakeBackend::Request& clip = all[0];
    const FakeBackend::Request& row = all[1];
    ASSERT_EQ(clip.call, Call::clipUpload);
    ASSERT_EQ(row.call, Call::contributionRow);

    const QString device = DeviceID::current();
    // The clip path is /storage/v1/object/clips/<device>/<millis>.wav; capture 1 is the object
    // path without that prefix, which the row must reuse as audio_path; escaping makes the device
    // ID match literally.
    const QRegularExpressionMatch path = QRegularExpression(
        QStringLiteral("^/storage/v1/object/clips/(%1/(\\d+)\\.wav)$").arg(QRegularExpression::escape(device)))
                                             .match(clip.path);
    ASSERT_TRUE(path.hasMatch()) << clip.path.toStdString();
    const qint64 millis = path.captured(2).toLongLong();
    EXPECT_GE(millis, before);
    EXPECT_LE(millis, after);
    // Both requests carry the anon key, once as apikey and once as a bearer token.
    for (const auto* r : {&clip, &row}) {
        EXPECT_EQ(r->header(QStringLiteral("apikey")), QStringLiteral("test-anon-key"));
        EXPECT_EQ(r->header(QStringLiteral("authorization")), QStringLiteral("Bearer test-anon-key"));
    }
    EXPECT_EQ(clip.header(QStringLiteral("content-type")), QStringLiteral("audio/wav"));
    // The fake decodes the uploaded WAV, and its sample count must equal the input's.
    ASSERT_TRUE(clip.audio && clip.audio->ok()) << clip.audio->error.toStdString();
    EXPECT_EQ(clip.audio->samples.size(), samples.size());

    EXPECT_EQ(row.header(QStringLiteral("prefer")), QStringLiteral("return=minimal"));
    EXPECT_TRUE(row.header(QStringLiteral("content-type")).startsWith(QStringLiteral("application/json")));
    QJsonObject expected;
    expected.insert(QStringLiteral("prompt_id"), QStringLiteral("app_freeform"));
    expected.insert(QStringLiteral("prompt_text"), QString());
    // The spoken text is trimmed at both ends, while inner spaces stay.
    expected.insert(QStringLiteral("spoken_text"), QStringLiteral("ሰላም ዓለም"));
    expected.insert(QStringLiteral("speaker_id"), device);
    expected.insert(QStringLiteral("audio_path"), path.captured(1));
    // 4.25 s is stored as 4.3, so durations are rounded to one decimal place.
    expected.insert(QStringLiteral("duration_seconds"), 4.3);
    expected.insert(QStringLiteral("user_agent"), QStringLiteral("app;lang=am-en"));
    // The suggestion is the trimmed final text, sent here because it differs from the spoken text.
    expected.insert(QStringLiteral("suggestion"), QStringLiteral("ሰላም፣ ዓለም።"));
    EXPECT_EQ(row.json, expected);
}

TEST_F(CloudContribution, SendsNothingWithoutConsentOrOutsideTheLimits)
{
    struct Case {
        const char* name;
        bool consent;
        std::vector<float> samples;
        QString spoken;
        double duration;
        size_t requests;
    };
    // 60 s sends both the clip and the row while 61 s sends nothing, so the duration limit
    // includes 60; blank text, no samples or no consent also send nothing.
    const Case cases[] = {
        {"no consent", false, tone(1), QStringLiteral("text"), 1, 0},
        {"61 s", true, tone(1), QStringLiteral("text"), 61, 0},
        {"60 s", true, tone(1), QStringLiteral("text"), 60, 2},
        {"blank transcript", true, tone(1), QStringLiteral(" \n "), 1, 0},
        {"no samples", true, {}, QStringLiteral("text"), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case, so request counts start at zero.
        FakeBackend server;
        ASSERT_TRUE(server.start());
        server.useAsBackend();
        SharedStore::store().setBool(SharedStore::Key::dataSharingConsent.key(), c.consent);
        submit(c.samples, c.spoken, std::nullopt, c.duration);
        EXPECT_EQ(server.requests().size(), c.requests);
    }
}

TEST_F(CloudContribution, RowFieldsFollowTheirRules)
{
    struct Case {
        const char* name;
        std::optional<QString> final;
        const char* languageMode; // nullptr: not stored
        double duration;
        std::optional<QString> suggestion;
        const char* userAgent;
        double roundedDuration;
    };
    // A final equal to the spoken text after trimming, and a blank final, both leave out the
    // suggestion; with no stored language mode the user agent says am-en; 4.24 rounds to 4.2, 0.05
    // up to 0.1 and 59.95 to 60.0.
    const Case cases[] = {
        {"equal final after trimming", QStringLiteral(" hello\n"), nullptr, 4.24, std::nullopt, "app;lang=am-en", 4.2},
        {"no final", std::nullopt, "am", 0.05, std::nullopt, "app;lang=am", 0.1},
        {"blank final", QStringLiteral("   "), "en", 59.95, std::nullopt, "app;lang=en", 60.0},
        {"different final", QStringLiteral("Hello."), "am-en", 1.0, QStringLiteral("Hello."), "app;lang=am-en", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBackend server;
        ASSERT_TRUE(server.start());
        server.useAsBackend();
        if (c.languageMode)
            setSetting(SharedStore::Key::languageMode, QString::fromLatin1(c.languageMode));
        else
            SharedStore::store().remove(SharedStore::Key::languageMode.key());
        submit(tone(1), QStringLiteral("hello"), c.final, c.duration);
        const auto rows = server.requests(Call::contributionRow);
        ASSERT_EQ(rows.size(), 1u);
        const QJsonObject& row = *rows[0].json;
        EXPECT_EQ(row.value(QStringLiteral("user_agent")), QString::fromLatin1(c.userAgent));
        EXPECT_DOUBLE_EQ(row.value(QStringLiteral("duration_seconds")).toDouble(), c.roundedDuration);
        if (c.suggestion) {
            EXPECT_EQ(row.value(QStringLiteral("suggestion")), *c.suggestion);
        } else {
            EXPECT_FALSE(row.contains(QStringLiteral("suggestion")));
        }
    }
}

TEST_F(CloudContribution, ARefusedUploadWritesNoRowAndNothingIsRetried)
{
    // A 403 on the clip stops the upload after exactly one attempt and no row is written.
    backend.setReply(Call::clipUpload, Reply::json(403, {{QStringLiteral("error"), QStringLiteral("forbidden")}}));
    submit(tone(1), QStringLiteral("text"), std::nullopt, 1);
    EXPECT_EQ(backend.requests(Call::clipUpload).size(), 1u);
    EXPECT_TRUE(backend.requests(Call::contributionRow).empty());

    // A dropped connection stops it too; the count of 2 includes the attempt made above.
    backend.setReply(Call::clipUpload, Reply::dropped());
    submit(tone(1), QStringLiteral("text"), std::nullopt, 1);
    EXPECT_EQ(backend.requests(Call::clipUpload).size(), 2u);
    EXPECT_TRUE(backend.requests(Call::contributionRow).empty());

    // A failed row is not sent again either.
    backend.setReply(Call::clipUpload, Reply::json(200, {}));
    // The clip now succeeds but the row gets a 500; the row is still attempted only once.
    backend.setReply(Call::contributionRow, Reply::raw(500, ""));
    submit(tone(1), QStringLiteral("text"), std::nullopt, 1);
    EXPECT_EQ(backend.requests(Call::contributionRow).size(), 1u);
}
