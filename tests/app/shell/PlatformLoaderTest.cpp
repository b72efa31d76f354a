#include "app/shell/PlatformLoader.h"
#include "RunTask.h"
#include "platform/FakePlatform.h"

#include <gtest/gtest.h>

#include <memory>

TEST(PlatformLoader, WithoutX11TheNullPlatformOnlyCopies)
{
    const auto platform = PlatformLoader::load();
    ASSERT_TRUE(platform);
    EXPECT_EQ(platform->name, QStringLiteral("null"));
    EXPECT_FALSE(platform->paster->isAllowed());
    EXPECT_FALSE(platform->windowTracker->frontmostApplication());
    // The pill falls back to Qt's window mask.
    EXPECT_FALSE(platform->overlayWindowHints->canShapeInput());
    const auto shortcut = platform->globalShortcut->registerStoredShortcut();
    ASSERT_FALSE(shortcut);
    EXPECT_EQ(shortcut.error().kind, ShortcutError::Kind::unavailable);
    // The clipboard is real on every desktop: "copied only" must leave the text there.
    platform->clipboard->setText(QStringLiteral("copied"), Clipboard::Purpose::paste);
    EXPECT_EQ(platform->clipboard->text(), QStringLiteral("copied"));
    EXPECT_FALSE(runTask(platform->paster->sendPasteChord(std::nullopt)));
}

TEST(PlatformLoader, ChoosesBySessionType)
{
    struct Case {
        const char* sessionType;
        const char* waylandDisplay;
        const char* qtPlatform;
        const char* family;
    };
    const Case cases[] = {
        {"x11", "", "xcb", "x11"},
        // No session type (started from a terminal or a test): Qt's platform decides.
        {"", "", "xcb", "x11"},
        {"tty", "", "xcb", "x11"},
        {"", "", "offscreen", "null"},
        {"x11", "", "offscreen", "null"},
        // Never the X11 services in a Wayland session: through XWayland they reach only X clients.
        {"wayland", "wayland-0", "xcb", "wayland"},
        {"Wayland", "", "xcb", "null"},
        {"wayland", "wayland-0", "wayland", "wayland"},
        {"wayland", "wayland-0", "offscreen", "null"},
        {"", "wayland-0", "xcb", "wayland"},
        // A session that says X11 but leaves a nested compositor's socket in the environment.
        {"x11", "wayland-1", "xcb", "x11"},
    };
    for (const Case& c : cases) {
        const PlatformLoader::Choice choice = PlatformLoader::choose({QString::fromLatin1(c.sessionType),
            QString::fromLatin1(c.waylandDisplay), QString::fromLatin1(c.qtPlatform), {}});
        EXPECT_EQ(choice.family, QString::fromLatin1(c.family))
            << c.sessionType << " / " << c.waylandDisplay << " / " << c.qtPlatform;
        EXPECT_FALSE(choice.reason.isEmpty());
    }
}

TEST(PlatformLoader, TestsCanHandOutTheirOwnPlatformOnce)
{
    FakePlatform fakes;
    FakeBeep* beep = fakes.beep;
    auto handedOver = std::make_shared<std::unique_ptr<Platform>>(std::move(fakes.platform));
    // Empty after the first load, which sends later loads down the normal path.
    PlatformLoader::setFactoryForTesting([handedOver] { return std::move(*handedOver); });
    const auto first = PlatformLoader::load();
    EXPECT_EQ(first->name, QStringLiteral("fake"));
    first->beep->beep();
    EXPECT_EQ(beep->count, 1);
    EXPECT_EQ(PlatformLoader::load()->name, QStringLiteral("null"));
    PlatformLoader::setFactoryForTesting({});
}
