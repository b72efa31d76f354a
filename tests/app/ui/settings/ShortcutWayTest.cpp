/*
 * Checks how the settings view's shortcut section adapts to the desktop's way of binding a global
 * shortcut. On GNOME, a switch in the way offer writes or removes a custom keybinding through
 * GnomeKeybindingShortcut, and the chord recorder is shown only while that switch is on. On other
 * compositors, CompositorConfigShortcut supplies a configuration line, or the bare command, for
 * the user to copy. Each test installs the shortcut on the fixture's platform before makeSession,
 * so the session and view built afterwards use it.
 */
#include "SettingsFixture.h"

#include "ExternalTool.h"
#include "TestHome.h"
#include "app/platform/wayland/gnome/GnomeKeybindingShortcut.h"
#include "app/platform/wayland/userbinding/CompositorConfigShortcut.h"
#include "app/ui/settings/SettingsView.h"
#include "app/ui/settings/ShortcutSection.h"
#include "app/ui/shortcut/ShortcutRecorder.h"
#include "app/ui/shortcut/ShortcutWayOffer.h"
#include "kit/store/SharedStore.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

// On GNOME under Wayland the section asks leave to keep the shortcut among GNOME's keyboard
// shortcuts; the chord can be recorded only while that is on.
TEST_F(SettingsTest, OnGnomeTheShortcutSectionOffersGnomesKeyboardShortcut)
{
    // GIO's default store: a keyfile in this test's XDG_CONFIG_HOME, never the user's dconf.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    // Any D-Bus use goes to a path inside the test home rather than the user's session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(TestHome::path()) + "/no-bus");
    auto keybinding = std::make_unique<GnomeCustomKeybinding>();
    // An empty reason lets the test run; a non-empty one names the schemas the machine lacks.
    REQUIRE_TEST_TOOLS(keybinding->isSupported() ? QString()
                                                 : QStringLiteral("GNOME's media-keys schemas are not installed "
                                                                  "(scripts/install-deps installs them)"));
    // The platform takes ownership through reset; the raw pointer is kept only to ask isAgreed
    // later, and it stays valid while fakes.platform holds it.
    auto* gnome = new GnomeKeybindingShortcut(std::move(keybinding), QStringLiteral("/usr/bin/meravox --toggle"));
    fakes.platform->globalShortcut.reset(gnome);
    makeSession();
    SettingsView view(*state, nullptr);
    view.show();
    ShortcutSection& section = *view.shortcut();
    ShortcutWayOffer& offer = *section.wayOffer();
    // A second keybinding object reads the same keyfile store, so it shows what the section
    // actually wrote.
    const GnomeCustomKeybinding written;

    // Before agreement, only the switch is offered: it is unchecked, the recorder and help are
    // hidden, and no entry exists.
    EXPECT_FALSE(offer.gnomeSwitch()->isHidden());
    EXPECT_FALSE(offer.gnomeSwitch()->isChecked());
    EXPECT_TRUE(section.recorder()->isHidden());
    EXPECT_TRUE(section.toggleHelp()->isHidden());
    EXPECT_EQ(written.read(), std::nullopt);

    // Agreeing writes the entry at once with the default chord, in GNOME's accelerator spelling,
    // together with the command passed to the shortcut.
    offer.gnomeSwitch()->click();
    EXPECT_TRUE(gnome->isAgreed());
    EXPECT_FALSE(section.recorder()->isHidden());
    ASSERT_TRUE(written.read());
    EXPECT_EQ(written.read()->binding, QStringLiteral("<Control><Alt>space"));
    EXPECT_EQ(written.read()->command, QStringLiteral("/usr/bin/meravox --toggle"));

    // A recorded chord moves GNOME's binding with it, and the description names it.
    section.recorder()->startRecording();
    // Ctrl+Alt+M becomes the accelerator "<Control><Alt>m", with a lower-case key name, while the
    // offer's label shows the portable text "Ctrl+Alt+M".
    QKeyEvent press(QEvent::KeyPress, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::sendEvent(section.recorder()->button(), &press);
    EXPECT_EQ(written.read()->binding, QStringLiteral("<Control><Alt>m"));
    const auto detail = offer.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(detail.begin(), detail.end(),
        [](const QLabel* label) { return label->text().contains(QLatin1String("Ctrl+Alt+M")); }));

    // The switch's text is re-translated when the interface language changes, and switching back
    // to English restores the original text.
    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    EXPECT_EQ(offer.gnomeSwitch()->text(), QStringLiteral("የGNOME የቁልፍ ሰሌዳ አቋራጭ ይጠቀሙ"));
    InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(offer.gnomeSwitch()->text(), QStringLiteral("Use a GNOME keyboard shortcut"));

    // Turned off, the entry goes and the recorder with it.
    offer.gnomeSwitch()->click();
    EXPECT_FALSE(gnome->isAgreed());
    EXPECT_EQ(written.read(), std::nullopt);
    EXPECT_TRUE(section.recorder()->isHidden());
    EXPECT_TRUE(offer.failure().isEmpty());
}

// On sway and its kin the section shows the configuration line for the stored chord, to copy.
TEST_F(SettingsTest, OnOtherWaylandCompositorsTheShortcutSectionShowsTheLineToCopy)
{
    // Each case pairs a compositor with the exact text the user copies and the Amharic help that
    // should appear beside it.
    struct Case {
        KeybindingLine::Compositor compositor;
        const char* copied;
        const char* amharicHelp;
    };
    const Case cases[] = {
        {KeybindingLine::Compositor::sway, "bindsym ctrl+shift+F9 exec /usr/bin/meravox --toggle",
            "ይህ ዴስክቶፕ አቋራጮችን በራሱ ውቅር ውስጥ ያዘጋጃል። ይህን መስመር ወደ ውቅሩ ያክሉና ውቅሩን እንደገና ይጫኑ፦"},
        // A compositor we know no line for: the command itself.
        {KeybindingLine::Compositor::other, "/usr/bin/meravox --toggle",
            "ይህ ዴስክቶፕ መተግበሪያዎች ዓለም አቀፍ አቋራጭ እንዲያዘጋጁ አይፈቅድም። በስርዓቱ የቁልፍ ሰሌዳ ቅንብሮች ውስጥ ይህን "
            "ትዕዛዝ የሚያሄድ አቋራጭ ያክሉ፦"},
    };
    // The stored chord "Ctrl+Shift+F9" appears in sway's line as "ctrl+shift+F9": the modifiers
    // are lower-cased and the key is kept as stored.
    SharedStore::setValue(SharedStore::Key::shortcut, QStringLiteral("Ctrl+Shift+F9"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copied);
        // A fresh fake platform per case gives each compositor its own shortcut object before
        // makeSession builds the session on it.
        FakePlatform fresh;
        fresh.platform->globalShortcut
            = std::make_unique<CompositorConfigShortcut>(c.compositor, QStringLiteral("/usr/bin/meravox --toggle"));
        fakes.platform = std::move(fresh.platform);
        makeSession();
        SettingsView view(*state, nullptr);
        view.show();
        ShortcutSection& section = *view.shortcut();
        // Neither case offers the recorder or the GNOME switch; the help with the line to copy is
        // shown instead.
        EXPECT_TRUE(section.recorder()->isHidden());
        EXPECT_TRUE(section.wayOffer()->gnomeSwitch()->isHidden());
        EXPECT_FALSE(section.toggleHelp()->isHidden());
        EXPECT_EQ(section.wayOffer()->lineLabel()->text(), QString::fromUtf8(c.copied));
        // The copy button puts exactly the displayed line on the clipboard.
        section.copyButton()->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(c.copied));

        InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
        const auto labels = section.toggleHelp()->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
            [&](const QLabel* label) { return label->text() == QString::fromUtf8(c.amharicHelp); }));
        // The line is the compositor's, in no language.
        EXPECT_EQ(section.wayOffer()->lineLabel()->text(), QString::fromUtf8(c.copied));
        InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
        // Drops this case's session so that the next case builds a new one on its own platform.
        state.reset();
    }
}
