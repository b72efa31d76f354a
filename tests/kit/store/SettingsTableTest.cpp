#include "TestHome.h"
#include "kit/store/SettingsNotifier.h"
#include "kit/store/SharedStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QString configFile()
{
    return TestHome::path() + QStringLiteral("/config/meravox/meravox.conf");
}

QByteArray configText()
{
    QFile f(configFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeConfig(const QByteArray& general)
{
    QDir().mkpath(TestHome::path() + QStringLiteral("/config/meravox"));
    QFile f(configFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General]\n" + general);
}

QStringList spiedKeys(const QSignalSpy& spy)
{
    QStringList keys;
    for (const QList<QVariant>& call : spy)
        keys << call.at(0).toString();
    return keys;
}

} // namespace

TEST(SettingsTable, HandWrittenValuesReadAsTheirKeysDefaultWhenUnusable)
{
    writeConfig("mvx_languageMode=klingon\n"
                "mvx_transcriptionQuality=fast\n"
                "mvx_autoCopy=maybe\n"
                "mvx_useCorrection=false\n"
                "mvx_mac_englishSelfHealAt=soon\n"
                "mvx_quotaLimitSeconds=600\n"
                "mvx_quotaUpdatedAt=yesterday\n");
    using namespace SharedStore;
    EXPECT_EQ(value(Key::languageMode), DictationLanguage::amharicEnglish);
    EXPECT_EQ(value(Key::transcriptionQuality), MeravoxTranscriptionQuality::fast);
    EXPECT_TRUE(value(Key::autoCopy));
    EXPECT_FALSE(value(Key::useCorrection));
    EXPECT_EQ(value(Key::englishSelfHealAt), 0.0);
    EXPECT_EQ(value(Key::quotaLimitSeconds), 600);
    EXPECT_FALSE(value(Key::quotaUpdatedAt).has_value());
    EXPECT_FALSE(value(Key::deviceID).has_value());
}

TEST(SettingsTable, TypedWritesKeepTheFileFormatOtherReadersKnow)
{
    using namespace SharedStore;
    setValue(Key::languageMode, DictationLanguage::english);
    setValue(Key::transcriptionQuality, MeravoxTranscriptionQuality::fast);
    setValue(Key::useCorrection, false);
    setValue(Key::quotaUpdatedAt, QDateTime(QDate(2026, 3, 4), QTime(2, 6, 7, 89), Qt::UTC));
    setValue(Key::dictionary, QStringList {QStringLiteral("ሰላም"), QStringLiteral("Addis")});
    setValue(Key::axPromptShown, true);

    QSettings raw(configFile(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("mvx_languageMode")).toString(), QStringLiteral("en"));
    EXPECT_EQ(raw.value(QStringLiteral("mvx_transcriptionQuality")).toString(), QStringLiteral("fast"));
    EXPECT_EQ(raw.value(QStringLiteral("mvx_useCorrection")).toString(), QStringLiteral("false"));
    EXPECT_EQ(raw.value(QStringLiteral("mvx_quotaUpdatedAt")).toString(), QStringLiteral("2026-03-04T02:06:07.089Z"));
    EXPECT_EQ(raw.value(QStringLiteral("mvx_dictionary")).toStringList(), (QStringList {"ሰላም", "Addis"}));
    // A local key never lands in the shared file.
    EXPECT_FALSE(raw.contains(QStringLiteral("mvx_axPromptShown")));
    EXPECT_TRUE(value(Key::axPromptShown));

    // Nothing removes an optional key; the next read is its absence again.
    setValue(Key::quotaUpdatedAt, std::nullopt);
    EXPECT_FALSE(configText().contains("mvx_quotaUpdatedAt"));
}

TEST(SettingsTable, ChangesAreAnnouncedOncePerChangedKey)
{
    using namespace SharedStore;
    QSignalSpy changed(&SettingsNotifier::instance(), &SettingsNotifier::changed);
    setValue(Key::autoCopy, false);
    setValue(Key::autoCopy, false);
    setValue(Key::axPromptShown, true);
    EXPECT_EQ(spiedKeys(changed), (QStringList {"mvx_autoCopy", "mvx_axPromptShown"}));

    // A batch announces its keys once it is written, not before.
    changed.clear();
    store().batch([&] {
        setValue(Key::useCorrection, false);
        setValue(Key::useCorrection, true);
        setValue(Key::fastEnglishFirst, false);
        EXPECT_TRUE(changed.isEmpty());
    });
    EXPECT_EQ(spiedKeys(changed), (QStringList {"mvx_useCorrection", "mvx_mac_fastEnglishFirst"}));
}

TEST(SettingsTable, AnotherProcesssRewriteIsAnnouncedForTheKeysItChanged)
{
    using namespace SharedStore;
    setValue(Key::autoCopy, false);
    setValue(Key::languageMode, DictationLanguage::amharic);
    QSignalSpy changed(&SettingsNotifier::instance(), &SettingsNotifier::changed);
    // Written as another process would (a QSettings here would share this process's cache).
    writeConfig("mvx_autoCopy=false\nmvx_languageMode=en\nmvx_uiLanguage=en\n");
    // The store notices at its next read.
    EXPECT_FALSE(value(Key::autoCopy));
    QStringList keys = spiedKeys(changed);
    keys.sort();
    EXPECT_EQ(keys, (QStringList {"mvx_languageMode", "mvx_uiLanguage"}));
    EXPECT_EQ(value(Key::languageMode), DictationLanguage::english);
}
