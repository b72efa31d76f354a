#include "kit/store/SettingsNotifier.h"
#include "kit/store/SharedStore.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace SharedStore;

TEST(SettingsWatch, FiresOnlyForItsKeyWithTheValueItNowReads)
{
    QObject context;
    QList<DictationLanguage> seen;
    int bare = 0;
    SettingsNotifier::instance().watch(Key::languageMode, &context, [&](DictationLanguage mode) { seen << mode; });
    SettingsNotifier::instance().watch(Key::languageMode, &context, [&] { ++bare; });

    setValue(Key::autoCopy, false);
    setValue(Key::uiLanguage, QStringLiteral("en"));
    EXPECT_TRUE(seen.isEmpty());

    setValue(Key::languageMode, DictationLanguage::english);
    // An unreadable value and a removed one both read as the default.
    store().setString(Key::languageMode.key(), QStringLiteral("xx"));
    remove(Key::languageMode);
    setValue(Key::languageMode, DictationLanguage::amharic);
    EXPECT_EQ(seen,
        (QList<DictationLanguage> {DictationLanguage::english, DictationLanguage::amharicEnglish,
            DictationLanguage::amharicEnglish, DictationLanguage::amharic}));
    EXPECT_EQ(bare, seen.size());
}

TEST(SettingsWatch, AnOptionalKeyReadsAsNothingOnceRemoved)
{
    QObject context;
    QList<std::optional<QString>> seen;
    SettingsNotifier::instance().watch(
        Key::microphone, &context, [&](const std::optional<QString>& id) { seen << id; });
    setValue(Key::microphone, QStringLiteral("usb-mic"));
    setValue(Key::microphone, std::nullopt);
    EXPECT_EQ(seen, (QList<std::optional<QString>> {QStringLiteral("usb-mic"), std::nullopt}));
}

TEST(SettingsWatch, StopsWhenTheContextObjectIsDestroyed)
{
    int calls = 0;
    auto context = std::make_unique<QObject>();
    SettingsNotifier::instance().watch(Key::autoCopy, context.get(), [&] { ++calls; });
    setValue(Key::autoCopy, false);
    ASSERT_EQ(calls, 1);
    context.reset();
    setValue(Key::autoCopy, true);
    EXPECT_EQ(calls, 1);
}
