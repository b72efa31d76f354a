/*
 * Tests the JSON feed reader and the two selection helpers that work on its releases. parse keeps
 * only releases with a valid version and an https page, ignores unknown fields and link schemes,
 * and refuses anything not shaped like a feed. newest and newestAbove then pick from a release
 * list relative to the running version.
 */
#include "app/updates/UpdateFeed.h"

#include <gtest/gtest.h>

namespace {

// Unchecked dereference, so it takes only valid literals.
AppVersion v(const char* text)
{
    return *AppVersion::parse(QString::fromLatin1(text));
}

TEST(UpdateFeed, ReadsReleasesAndIgnoresWhatItDoesNotKnow)
{
    const QByteArray json = R"json({"schema": 2, "releases": [
        {"version": "1.2.0", "date": "2027-01-05", "notes": {"en": "Faster", "am": "ፈጣን", "fr": "Plus vite"},
         "page": "https://example.org/1.2.0", "downloads": {"deb": "https://example.org/m_1.2.0_amd64.deb",
         "rpm": "ftp://example.org/x.rpm"}, "critical": true},
        {"version": "not a version", "page": "https://example.org/x"},
        {"version": "1.3.0", "page": "javascript:alert(1)"},
        {"version": "1.4.0", "page": "http://example.org/plain-http"},
        {"version": "1.1.0", "page": "https://example.org/1.1.0"}
    ]
})json";
    const auto releases = UpdateFeed::parse(json);
    ASSERT_TRUE(releases.ok());
    // Of five entries, the unparsable version, the javascript: page and the plain-http page are
    // dropped, leaving 1.2.0 and 1.1.0 in feed order.
    ASSERT_EQ(releases->size(), 2);
    const UpdateRelease& r = releases->first();
    EXPECT_EQ(r.version.toString(), QStringLiteral("1.2.0"));
    EXPECT_EQ(r.date, QDate(2027, 1, 5));
    EXPECT_EQ(r.notesEnglish, QStringLiteral("Faster"));
    EXPECT_EQ(r.notesAmharic, QStringLiteral("ፈጣን"));
    EXPECT_EQ(r.page, QUrl(QStringLiteral("https://example.org/1.2.0")));
    // Only links the program would open.
    EXPECT_EQ(r.downloads.keys(), QStringList {QStringLiteral("deb")});
    EXPECT_EQ(releases->at(1).version.toString(), QStringLiteral("1.1.0"));
}

TEST(UpdateFeed, RefusesWhatIsNotAFeed)
{
    // The cases are empty input, text that is not JSON, releases given as an object, a top-level
    // array, JSON cut off mid-entry, and a releases key under another name.
    for (const QByteArray& bytes :
        {QByteArray(), QByteArray("not json"), QByteArray(R"({"releases": {}})"), QByteArray(R"([{"version": "1.0"}])"),
            QByteArray(R"({"releases": [{"version": "1.2.0", "page": )"), QByteArray(R"({"versions": []})")}) {
        const auto parsed = UpdateFeed::parse(bytes);
        ASSERT_FALSE(parsed.ok()) << bytes.constData();
        EXPECT_EQ(parsed.error().kind, UpdateError::Kind::malformedFeed);
    }
    // An empty list is a feed with nothing in it.
    EXPECT_TRUE(UpdateFeed::parse(R"({"releases": []})").ok());
}

TEST(UpdateFeed, AnnouncesTheNewestAboveOurs)
{
    // Only version and page are set, and the page is https, so each release would pass the feed's
    // own rules.
    auto release = [](const char* version) {
        return UpdateRelease {v(version), {}, {}, {}, QUrl(QStringLiteral("https://example.org/")), {}};
    };
    const QList<UpdateRelease> feed {release("1.9.0"), release("1.10.0"), release("1.2.0"), release("2.0.0-beta.1")};
    struct Case {
        const char* current;
        const char* latest;
        const char* announced; // nullptr: nothing
    };
    // A pre-release in the feed counts only when the running version is a pre-release itself. From
    // 1.9.0 the latest is 1.10.0, not 2.0.0-beta.1, but from 1.10.0-rc.1 it is the beta. From
    // 1.11.0 the latest is 1.10.0, and nothing is announced.
    const Case cases[] = {
        {"1.9.0", "1.10.0", "1.10.0"},
        {"1.10.0", "1.10.0", nullptr},
        {"1.11.0", "1.10.0", nullptr},
        // Pre-releases reach only those who run one.
        {"2.0.0-alpha.3", "2.0.0-beta.1", "2.0.0-beta.1"},
        {"1.10.0-rc.1", "2.0.0-beta.1", "2.0.0-beta.1"},
    };
    for (const Case& c : cases) {
        const auto latest = UpdateFeed::newest(feed, v(c.current));
        ASSERT_TRUE(latest) << c.current;
        EXPECT_EQ(latest->version.toString(), QString::fromLatin1(c.latest)) << c.current;
        const auto announced = UpdateFeed::newestAbove(feed, v(c.current));
        EXPECT_EQ(announced ? announced->version.toString() : QString(),
            c.announced ? QString::fromLatin1(c.announced) : QString())
            << c.current;
    }
    // An empty feed announces nothing.
    EXPECT_FALSE(UpdateFeed::newestAbove({}, v("1.0")));
}

} // namespace
