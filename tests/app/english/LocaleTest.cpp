/*
 * Tests how LocalEnglishTranscriber picks an English locale, caches it in the shared store,
 * reports model assets and installs models, and how its error texts follow the interface language.
 * Model folders are linked into the test home with EnglishTestSupport::linkSystemModel.
 * Transcribers are built with a recogniser that fails the test if reached, so every answer here
 * must come from files and the store alone.
 */
#include "EnglishTestSupport.h"
#include "TestHome.h"

#include "app/english/LocalEnglishTranscriber.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SharedStore.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using Status = LocalEnglishTranscriber::AssetStatus;

class UnusedRecognizer : public EnglishRecognizer {
public:
    // The test fails without aborting, and an error is still returned so the call has a result.
    Result<std::vector<RecognizedWord>, LocalError> recognize(const EnglishModel&, std::span<const qint16>) override
    {
        ADD_FAILURE() << "locale operations must not reach the recogniser";
        return LocalError {LocalError::Kind::recognitionFailed};
    }
};

// Defaults to the packaged model folder; tests pass a path that does not exist to get a
// transcriber with no package.
LocalEnglishTranscriber makeTranscriber(
    const QString& systemModelFolder = EnglishModelCatalog::defaultSystemModelFolder())
{
    return LocalEnglishTranscriber(std::make_unique<UnusedRecognizer>(), EnglishModelCatalog(systemModelFolder));
}

// Reads the cached identifier straight from the store, without going through the transcriber.
std::optional<QString> cache()
{
    return SharedStore::store().stringValue(SharedStore::Key::englishLocaleCache.key());
}

void setCache(const QString& value)
{
    SharedStore::store().setString(SharedStore::Key::englishLocaleCache.key(), value);
}

struct ResolveCase {
    const char* system;
    QStringList modelFolders;
    QString expected;
};

TEST(EnglishLocale, resolvesTheSystemLocaleWhenEnglishAndSupportedElseUsEnglish)
{
    // An en_GB system with an en-GB folder resolves to en-GB, and an encoding suffix such as
    // .UTF-8 changes nothing. A non-English system, or English without its folder, falls back to
    // en-US. A folder named en_au still serves en_AU, so case and separator differences are
    // tolerated. fr-FR is never chosen, even with its folder.
    const std::vector<ResolveCase> cases = {
        {"en_GB", {"en-GB"}, "en-GB"},
        {"en_GB.UTF-8", {"en-GB", "en-AU"}, "en-GB"},
        {"am_ET", {"en-GB"}, "en-US"},
        {"en_GB", {}, "en-US"},
        {"en_AU", {"en-GB"}, "en-US"},
        {"en_AU", {"en_au"}, "en-AU"},
        {"en_US", {}, "en-US"},
        {"C", {}, "en-US"},
        {"fr_FR", {"fr-FR"}, "en-US"},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.system);
        // Each case gets a fresh home so folders and the cache from earlier cases do not carry
        // over.
        TestHome::isolate();
        for (const QString& folder : c.modelFolders)
            EnglishTestSupport::linkSystemModel(folder);
        const auto transcriber = makeTranscriber();
        EXPECT_EQ(transcriber.resolveLocale(QLocale(QLatin1String(c.system))), std::optional<QString>(c.expected));
        // resolveLocale stores what it returns, so the cache must match the answer.
        EXPECT_EQ(cache(), std::optional<QString>(c.expected));
    }
}

TEST(EnglishLocale, cacheKeepsEnglishAndForgetsAnythingElse)
{
    const auto transcriber = makeTranscriber();
    const QLocale amharic(QStringLiteral("am_ET"));

    // An English identifier is trusted without looking for its model.
    setCache(QStringLiteral("en-GB"));
    EXPECT_EQ(transcriber.cachedLocale(amharic), std::optional<QString>(QStringLiteral("en-GB")));
    EXPECT_EQ(cache(), std::optional<QString>(QStringLiteral("en-GB")));

    // Any cached value that is not English is replaced by en-US, both in the answer and in the
    // store, even though the system locale is Amharic.
    for (const char* stale : {"fr-FR", "am-ET", "zz", ""}) {
        SCOPED_TRACE(stale);
        setCache(QLatin1String(stale));
        EXPECT_EQ(transcriber.cachedLocale(amharic), std::optional<QString>(QStringLiteral("en-US")));
        EXPECT_EQ(cache(), std::optional<QString>(QStringLiteral("en-US")));
    }

    // With the cache cleared, cachedLocale resolves afresh and finds the linked en-GB folder.
    SharedStore::store().remove(SharedStore::Key::englishLocaleCache.key());
    EnglishTestSupport::linkSystemModel(QStringLiteral("en-GB"));
    EXPECT_EQ(
        transcriber.cachedLocale(QLocale(QStringLiteral("en_GB"))), std::optional<QString>(QStringLiteral("en-GB")));
}

TEST(EnglishLocale, assetStatusAndInstallationFollowTheModelFiles)
{
    const QLocale british(QStringLiteral("en_GB"));
    {
        SCOPED_TRACE("packaged model present");
        const auto transcriber = makeTranscriber();
        // With the package present, British English reports installed even without an en-GB
        // folder, and installing en-US succeeds.
        EXPECT_EQ(transcriber.assetStatus(british), Status::installed);
        EXPECT_TRUE(transcriber.installModel(QStringLiteral("en-US")).ok());
    }
    {
        SCOPED_TRACE("packaged model missing");
        const auto transcriber = makeTranscriber(TestHome::path() + QStringLiteral("/no-such-package"));
        // Without the package the locale is only supported, and installing fails with
        // notInstalled.
        EXPECT_EQ(transcriber.assetStatus(british), Status::supported);
        const auto request = transcriber.installModel(QStringLiteral("en-US"));
        ASSERT_FALSE(request.ok());
        EXPECT_EQ(request.error().kind, ModelInstallError::Kind::notInstalled);
    }
    {
        SCOPED_TRACE("user model folder without its language model");
        const QString folder = EnglishTestSupport::linkSystemModel(QStringLiteral("en-GB"));
        // Without english.lm.bin the folder is incomplete: en-GB stays merely supported and cannot
        // be installed, while en-US still comes from the package.
        QFile::remove(folder + QStringLiteral("/english.lm.bin"));
        const auto transcriber = makeTranscriber();
        EXPECT_EQ(transcriber.assetStatus(british), Status::supported);
        EXPECT_FALSE(transcriber.installModel(QStringLiteral("en-GB")).ok());
        EXPECT_TRUE(transcriber.installModel(QStringLiteral("en-US")).ok());
    }
    {
        SCOPED_TRACE("empty file counts as missing");
        const QString folder = EnglishTestSupport::linkSystemModel(QStringLiteral("en-AU"));
        QFile::remove(folder + QStringLiteral("/acoustic/means"));
        QFile(folder + QStringLiteral("/acoustic/means")).open(QIODevice::WriteOnly);
        const auto transcriber = makeTranscriber();
        EXPECT_EQ(transcriber.assetStatus(QLocale(QStringLiteral("en_AU"))), Status::supported);
    }
    {
        SCOPED_TRACE("a complete user folder overrides a missing package");
        EnglishTestSupport::linkSystemModel(QStringLiteral("en-US"));
        const auto transcriber = makeTranscriber(TestHome::path() + QStringLiteral("/no-such-package"));
        // A complete en-US user folder is enough even for an Amharic system, since non-English
        // locales fall back to en-US.
        EXPECT_EQ(transcriber.assetStatus(QLocale(QStringLiteral("am_ET"))), Status::installed);
    }
}

TEST(EnglishLocale, errorTextsFollowTheInterfaceLanguageWhereTranslated)
{
    // The Amharic interface translates the install error but not the unsupportedLocale text, which
    // stays in English.
    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    EXPECT_EQ(
        ModelInstallError {}.description(), QStringLiteral("የእንግሊዝኛ ሞዴሉ አልተጫነም። pocketsphinx-en-us የተባለውን ጥቅል ይጫኑ።"));
    EXPECT_EQ(LocalError {LocalError::Kind::unsupportedLocale}.description(),
        QStringLiteral("On-device English isn't available on this computer."));
    InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(ModelInstallError {}.description(),
        QStringLiteral("The English model isn't installed. Install the package pocketsphinx-en-us."));
}

} // namespace
