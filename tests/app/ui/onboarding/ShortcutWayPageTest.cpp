/*
 * Checks the last page's offer of a shortcut way for two desktops: GNOME, where agreeing writes a
 * custom keybinding through GSettings, and Sway, where the user copies a configuration line. Each
 * test swaps the desktop's globalShortcut for the real implementation and turns on reduced motion
 * before showing the shortcut page.
 */
#include "OnboardingFixture.h"

#include "ExternalTool.h"
#include "TestHome.h"
#include "app/platform/wayland/gnome/GnomeKeybindingShortcut.h"
#include "app/platform/wayland/userbinding/CompositorConfigShortcut.h"
#include "app/ui/shortcut/ShortcutRecorder.h"
#include "app/ui/shortcut/ShortcutWayOffer.h"
#include "kit/store/SharedStore.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

// The last page offers GNOME's keyboard shortcut where the desktop keeps it; agreeing there writes
// it at once and lets the chord be recorded.
TEST_F(OnboardingTest, OnGnomeTheLastPageAsksLeaveForGnomesKeyboardShortcut)
{
    // GSettings is sent to its keyfile backend and the session bus to a socket path inside the
    // test's home, so the keybinding is written under that home.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(TestHome::path()) + "/no-bus");
    auto keybinding = std::make_unique<GnomeCustomKeybinding>();
    // Passes an empty reason when the schemas exist, and a reason otherwise.
    REQUIRE_TEST_TOOLS(keybinding->isSupported() ? QString()
                                                 : QStringLiteral("GNOME's media-keys schemas are not installed "
                                                                  "(scripts/install-deps installs them)"));
    GnomeKeybindingShortcut gnome(std::move(keybinding), QStringLiteral("/usr/bin/meravox --toggle"));
    OnboardingDesktop d = desktop();
    d.globalShortcut = &gnome;
    OnboardingView view(std::move(d));
    view.setReduceMotion(true);
    view.show();
    view.setPage(OnboardingPage::shortcut);
    const QWidget& page = *view.pageView(OnboardingPage::shortcut);
    auto* offer = part<ShortcutWayOffer>(page, "shortcutWay");
    ASSERT_TRUE(offer);
    auto* recorder = part<ShortcutRecorder>(page, "shortcutRecorder");
    // Before agreement the switch shows unchecked and the chord recorder stays hidden.
    EXPECT_FALSE(offer->gnomeSwitch()->isHidden());
    EXPECT_FALSE(offer->gnomeSwitch()->isChecked());
    EXPECT_TRUE(recorder->isHidden());

    offer->gnomeSwitch()->click();
    EXPECT_TRUE(gnome.isAgreed());
    EXPECT_FALSE(recorder->isHidden());
    const auto written = GnomeCustomKeybinding().read();
    ASSERT_TRUE(written);
    // The default Ctrl+Alt+Space chord is written in GSettings' accelerator form.
    EXPECT_EQ(written->binding, QStringLiteral("<Control><Alt>space"));

    // Finishing setup leaves the agreement as given.
    view.advance();
    EXPECT_TRUE(GnomeCustomKeybinding().read());
}

TEST_F(OnboardingTest, OnSwayTheLastPageShowsTheConfigurationLineToCopy)
{
    // The stored shortcut is removed so the default chord appears in the copied line.
    SharedStore::remove(SharedStore::Key::shortcut);
    CompositorConfigShortcut sway(KeybindingLine::Compositor::sway, QStringLiteral("/usr/bin/meravox --toggle"));
    OnboardingDesktop d = desktop();
    d.globalShortcut = &sway;
    OnboardingView view(std::move(d));
    view.setReduceMotion(true);
    view.show();
    view.setPage(OnboardingPage::shortcut);
    const QWidget& page = *view.pageView(OnboardingPage::shortcut);
    auto* offer = part<ShortcutWayOffer>(page, "shortcutWay");
    ASSERT_TRUE(offer);
    EXPECT_TRUE(part<ShortcutRecorder>(page, "shortcutRecorder")->isHidden());
    EXPECT_TRUE(offer->gnomeSwitch()->isHidden());
    EXPECT_FALSE(offer->lineHelp()->isHidden());
    offer->copyButton()->click();
    // The copied line joins the default chord in Sway's form with the command given to the
    // shortcut.
    EXPECT_EQ(
        QGuiApplication::clipboard()->text(), QStringLiteral("bindsym ctrl+alt+space exec /usr/bin/meravox --toggle"));
    part<QPushButton>(view, "language")->click();
    EXPECT_EQ(offer->copyButton()->text(), QStringLiteral("ቅዳ"));
}
