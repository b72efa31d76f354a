#include "kit/store/InterfaceLanguage.h"
#include "kit/store/KeyboardHandoff.h"
#include "kit/store/SharedStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(InterfaceLanguage, AmharicUnlessExactlyEnglish)
{
    InterfaceLanguage& language = InterfaceLanguage::instance();
    language.refresh();
    EXPECT_TRUE(language.isAmharic());
    EXPECT_EQ(KeyboardHandoff::interruptionMessage(), QStringLiteral("ተቋርጧል — ቅጂው በMeravox ተቀምጧል"));

    QSignalSpy spy(&language, &InterfaceLanguage::changed);
    language.setLanguage(QStringLiteral("en"));
    EXPECT_FALSE(language.isAmharic());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(0).toBool(), false);
    EXPECT_EQ(KeyboardHandoff::interruptionMessage(), QStringLiteral("Stopped — recording saved in Meravox"));
    EXPECT_EQ(SharedStore::store().stringValue(SharedStore::Key::uiLanguage.key()), QStringLiteral("en"));

    // Setting the same language again announces nothing.
    language.setLanguage(QStringLiteral("en"));
    EXPECT_EQ(spy.count(), 0);

    language.setLanguage(QStringLiteral("am"));
    EXPECT_TRUE(language.isAmharic());
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(KeyboardHandoff::interruptionMessage(), QStringLiteral("ተቋርጧል — ቅጂው በMeravox ተቀምጧል"));
}

TEST(InterfaceLanguage, FollowsAChangeMadeElsewhere)
{
    InterfaceLanguage& language = InterfaceLanguage::instance();
    SharedStore::store().setString(SharedStore::Key::uiLanguage.key(), QStringLiteral("en"));
    language.refresh();
    EXPECT_FALSE(language.isAmharic());
    SharedStore::store().remove(SharedStore::Key::uiLanguage.key());
    language.refresh();
    EXPECT_TRUE(language.isAmharic());
}
