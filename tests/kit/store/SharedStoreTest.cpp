#include "kit/store/SharedStore.h"
#include "TestHome.h"
#include "kit/store/KeyboardHandoff.h"
#include "kit/store/QuotaSnapshot.h"
#include "kit/store/UserWords.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

template <typename Key> QString key(const Key& k)
{
    return k.key();
}

QString configFile()
{
    return TestHome::path() + QStringLiteral("/config/meravox/meravox.conf");
}

// Writes the suite's INI file by hand, as a user (or an older version) might leave it.
void writeConfig(const QByteArray& general)
{
    QDir().mkpath(TestHome::path() + QStringLiteral("/config/meravox"));
    QFile f(configFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General]\n" + general);
}

} // namespace

TEST(SharedStore, DefaultsWhenNothingIsStored)
{
    EXPECT_TRUE(SharedStore::interfaceLanguageIsAmharic());
    EXPECT_EQ(SharedStore::text(QStringLiteral("Hello"), QStringLiteral("ሰላም")), QStringLiteral("ሰላም"));
    EXPECT_TRUE(SharedStore::autoCopy());
    EXPECT_EQ(SharedStore::transcriptionQuality(), MeravoxTranscriptionQuality::best);
    EXPECT_EQ(SharedStore::languageCodesForCloud(), (QStringList {"am-ET", "en-US"}));
    EXPECT_TRUE(SharedStore::englishAllowed());
    EXPECT_TRUE(UserWords::load().dictionary.isEmpty());
    const QuotaSnapshot quota = QuotaSnapshot::load();
    EXPECT_EQ(quota.creditSeconds, 0);
    EXPECT_FALSE(quota.tier);
    EXPECT_FALSE(quota.remainingSeconds);
}

TEST(SharedStore, LanguageModeRules)
{
    struct Case {
        const char* mode;
        QStringList codes;
        bool englishAllowed;
    };
    const Case cases[] = {
        {"am", {"am-ET"}, false},
        {"en", {"en-US"}, true},
        {"am-en", {"am-ET", "en-US"}, true},
        {"xx", {"am-ET", "en-US"}, true},
        {"AM", {"am-ET", "en-US"}, true},
    };
    for (const Case& c : cases) {
        SharedStore::store().setString(key(SharedStore::Key::languageMode), QString::fromLatin1(c.mode));
        EXPECT_EQ(SharedStore::languageCodesForCloud(), c.codes) << c.mode;
        EXPECT_EQ(SharedStore::englishAllowed(), c.englishAllowed) << c.mode;
    }
}

TEST(SharedStore, InterfaceLanguageAndQualityReadExactValuesOnly)
{
    struct Case {
        const char* stored;
        bool amharic;
    };
    for (const Case& c :
        {Case {"en", false}, Case {"am", true}, Case {"EN", true}, Case {"en ", true}, Case {"", true}}) {
        SharedStore::store().setString(key(SharedStore::Key::uiLanguage), QString::fromLatin1(c.stored));
        EXPECT_EQ(SharedStore::interfaceLanguageIsAmharic(), c.amharic) << '"' << c.stored << '"';
    }
    SharedStore::store().setString(key(SharedStore::Key::transcriptionQuality), QStringLiteral("fast"));
    EXPECT_EQ(SharedStore::transcriptionQuality(), MeravoxTranscriptionQuality::fast);
    SharedStore::store().setString(key(SharedStore::Key::transcriptionQuality), QStringLiteral("turbo"));
    EXPECT_EQ(SharedStore::transcriptionQuality(), MeravoxTranscriptionQuality::best);
}

TEST(SharedStore, HandEditedValuesOfTheWrongTypeReadAsDefaults)
{
    writeConfig("mvx_autoCopy=perhaps\n"
                "mvx_quotaLimitSeconds=12.5\n"
                "mvx_quotaRemainingSeconds=lots\n"
                "mvx_quotaCreditSeconds=abc\n"
                "mvx_quotaUpdatedAt=yesterday\n"
                "mvx_quotaBestAllowed=7\n"
                "mvx_uiLanguage=en, am\n"
                "mvx_keyboardHeartbeat=soon\n"
                "mvx_dictionary=@ByteArray(\\0\\x1)\n");
    EXPECT_TRUE(SharedStore::autoCopy());
    const QuotaSnapshot quota = QuotaSnapshot::load();
    EXPECT_FALSE(quota.limitSeconds);
    EXPECT_FALSE(quota.remainingSeconds);
    EXPECT_EQ(quota.creditSeconds, 0);
    EXPECT_FALSE(quota.updatedAt);
    EXPECT_FALSE(quota.bestAllowed);
    EXPECT_TRUE(SharedStore::interfaceLanguageIsAmharic()); // a list is not the string "en"
    EXPECT_FALSE(KeyboardHandoff::snapshot().isSessionFresh);
    EXPECT_TRUE(UserWords::load().dictionary.isEmpty());
    // The store stays writable after reading a damaged file.
    EXPECT_TRUE(UserWords::addToDictionary(QStringLiteral("ሰላም")));
    EXPECT_EQ(UserWords::load().dictionary, QStringList {QStringLiteral("ሰላም")});
}

TEST(SharedStore, WritesAreVisibleToAnotherReaderOfTheSameFile)
{
    SharedStore::store().setString(key(SharedStore::Key::uiLanguage), QStringLiteral("en"));
    SharedStore::store().setStringList(key(SharedStore::Key::dictionary), {QStringLiteral("one")});
    {
        QSettings other(configFile(), QSettings::IniFormat);
        EXPECT_EQ(other.value(key(SharedStore::Key::uiLanguage)).toString(), QStringLiteral("en"));
        // Another process changes the file behind our back.
        other.setValue(key(SharedStore::Key::uiLanguage), QStringLiteral("am"));
        other.setValue(key(SharedStore::Key::dictionary), QStringList {"one", "two"});
        other.sync();
    }
    EXPECT_TRUE(SharedStore::interfaceLanguageIsAmharic());
    EXPECT_EQ(UserWords::load().dictionary, (QStringList {"one", "two"}));
}

TEST(SharedStore, AWriteThatChangesNothingLeavesTheFileAlone)
{
    const auto inode = [] {
        struct stat st { };
        return ::stat(QFile::encodeName(configFile()).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const QString language = key(SharedStore::Key::uiLanguage);
    SharedStore::store().setString(language, QStringLiteral("en"));
    const ino_t written = inode();
    ASSERT_NE(written, ino_t(0));
    SharedStore::store().setString(language, QStringLiteral("en"));
    SharedStore::store().remove(key(SharedStore::Key::dictionary));
    EXPECT_EQ(inode(), written);

    // The comparison is with the file as it is now, not as this process last saw it.
    {
        QSettings other(configFile(), QSettings::IniFormat);
        other.setValue(language, QStringLiteral("am"));
        other.sync();
    }
    SharedStore::store().setString(language, QStringLiteral("en"));
    EXPECT_EQ(QSettings(configFile(), QSettings::IniFormat).value(language).toString(), QStringLiteral("en"));
}

TEST(SharedStore, SettingsFilesLiveInTheXdgFolders)
{
    SharedStore::store().setBool(key(SharedStore::Key::autoCopy), false);
    SharedStore::localStore().setBool(key(SharedStore::Key::axPromptShown), true);
    EXPECT_TRUE(QFile::exists(configFile()));
    EXPECT_TRUE(QFile::exists(TestHome::path() + QStringLiteral("/config/meravox/local.conf")));
    EXPECT_EQ(SharedStore::sharedFolder(), TestHome::path() + QStringLiteral("/data/meravox"));
    EXPECT_TRUE(QDir(SharedStore::sharedFolder()).exists());
    EXPECT_FALSE(SharedStore::store().contains(key(SharedStore::Key::axPromptShown)));
}

TEST(SharedStore, DatesRoundTripAsIsoUtc)
{
    const QDateTime when = QDateTime::fromString(QStringLiteral("2026-03-04T05:06:07.089+03:00"), Qt::ISODateWithMs);
    SharedStore::store().setDate(key(SharedStore::Key::quotaUpdatedAt), when);
    QSettings raw(configFile(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(key(SharedStore::Key::quotaUpdatedAt)).toString(), QStringLiteral("2026-03-04T02:06:07.089Z"));
    EXPECT_EQ(SharedStore::value(SharedStore::Key::quotaUpdatedAt), when);
}
