/*
 * Checks the texts users see for errors. Daily-limit messages stay in English in both interface
 * languages; they round the limit up to whole minutes and name the seconds left when there are
 * some. Other proxy and cloud messages take the interface language in effect when they are made
 * and keep it after it changes.
 */
#include "cloud/CloudError.h"
#include "cloud/ProxyError.h"

#include "kit/store/InterfaceLanguage.h"

#include <gtest/gtest.h>

TEST(CloudProxyError, LimitTextsNameMinutesAndWhatRemains)
{
    struct Case {
        std::optional<qint64> limit;
        std::optional<qint64> remaining;
        const char* text;
    };
    // 600 s shows 10 minutes, while 90 s and 61 s both show 2, so seconds round up to whole
    // minutes and a limit of 0 shows 1; a positive remainder adds "for this clip" and the seconds
    // left, while zero or none says to try again tomorrow.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "Daily free limit reached. Try again tomorrow."},
        {600, 0, "Daily free limit of 10 minutes reached. Try again tomorrow."},
        {90, 30, "Daily free limit of 2 minutes reached for this clip. 30 seconds remain today."},
        {61, std::nullopt, "Daily free limit of 2 minutes reached. Try again tomorrow."},
        {0, 5, "Daily free limit of 1 minutes reached for this clip. 5 seconds remain today."},
    };
    // These stay English in both interface languages.
    for (const char* language : {"en", "am"}) {
        InterfaceLanguage::instance().setLanguage(QString::fromLatin1(language));
        for (const Case& c : cases)
            EXPECT_EQ(ProxyError::limitReached(c.limit, c.remaining).description(), QString::fromUtf8(c.text));
    }
}

TEST(CloudProxyError, MessagesFollowTheInterfaceLanguageWhenMade)
{
    InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
    // Kept so that, after switching to Amharic, the test can show that a message already made
    // still reads in English.
    const ProxyError english = ProxyError::capacity();
    EXPECT_EQ(english.description(), QStringLiteral("Meravox is at capacity right now. Please try again shortly."));
    EXPECT_EQ(ProxyError::timedOut().description(),
        QStringLiteral("The connection is too slow right now. Your recording is saved — tap Retry."));
    EXPECT_EQ(CloudError::notConfigured().description(), QStringLiteral("No transcription service is configured."));

    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    EXPECT_EQ(ProxyError::capacity().description(), QStringLiteral("አገልግሎቱ አሁን በጣም ተጨናንቋል። እባክዎ ትንሽ ቆይተው ይሞክሩ።"));
    EXPECT_EQ(ProxyError::rejected(ProxyError::Rejection::tooLong).description(),
        QStringLiteral("ቅጂው በጣም ረጅም ነው። እባክዎ በአጭሩ ይከፋፍሉት።"));
    EXPECT_EQ(
        ProxyError::timedOut().description(), QStringLiteral("ግንኙነቱ አሁን በጣም ቀርፋፋ ነው። ቅጂዎ ተቀምጧል — እንደገና ለመሞከር ይንኩ።"));
    EXPECT_EQ(CloudError::notConfigured().description(), QStringLiteral("የጽሑፍ መገልበጫ አገልግሎት አልተዋቀረም።"));
    // A message already made keeps its language.
    EXPECT_EQ(english.description(), QStringLiteral("Meravox is at capacity right now. Please try again shortly."));
}
