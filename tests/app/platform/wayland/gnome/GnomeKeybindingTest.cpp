/*
 * Tests GnomeCustomKeybinding and the GnomeKeybindingShortcut built on it against real GSettings
 * values. The child `gsettings` tool is pointed at a keyfile store, and a GIO keyfile backend is
 * opened on that same file, so whatever the class writes can be read back through the tool. SetUp
 * builds the child environment, so it must run before any `gsettings` call. Each test that writes
 * first seeds a shortcut of the user's own and then checks that it survives. Two more tests cover
 * schema sources without GNOME's schemas, and which fallback PlatformLoader picks for each desktop
 * name.
 */
#include "app/platform/wayland/gnome/GnomeCustomKeybinding.h"
#include "app/platform/wayland/gnome/GnomeKeybindingShortcut.h"
#include "app/platform/wayland/userbinding/CompositorConfigShortcut.h"
#include "app/platform/wayland/userbinding/KeybindingLine.h"
#include "app/shell/PlatformLoader.h"

#include "ExternalTool.h"
#include "TestHome.h"
#include "kit/store/SharedStore.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

// GIO's headers name struct members `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#pragma pop_macro("signals")

namespace {

// The schema id and our entry path come from GnomeCustomKeybinding itself, so the checks follow
// what the class writes. userPath is a separate slot that holds the user's shortcut. The list
// checks expect it and ourPath as two distinct entries.
const QString listSchema = QString::fromLatin1(GnomeCustomKeybinding::listSchemaId);
const QString ourPath = QString::fromLatin1(GnomeCustomKeybinding::entryPath);
const QString userPath = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/");

QString entrySchemaAt(const QString& path)
{
    // Builds the `schema:path` form that `gsettings` takes for a relocatable schema. For example,
    // entrySchemaAt(userPath) gives the entry schema id, a colon, then the custom0 path.
    return QString::fromLatin1(GnomeCustomKeybinding::entrySchemaId) + QLatin1Char(':') + path;
}

// GNOME's values as the `gsettings` tool reads and writes them, on the keyfile store in this test's
// XDG_CONFIG_HOME: the same file and format the settings daemon would be handed.
class GnomeKeybindingTest : public testing::Test {
protected:
    // Skips the test rather than failing it when either tool or the system's entry schema is
    // missing. The lookup passes TRUE so that parent sources are searched too.
    void SetUp() override
    {
        REQUIRE_TEST_TOOLS(missingTools({QStringLiteral("gsettings"), QStringLiteral("glib-compile-schemas")}));
        // The default source can be null, so the ternary keeps a null schema in that case instead
        // of calling lookup on it.
        GSettingsSchemaSource* system = g_settings_schema_source_get_default();
        GSettingsSchema* schema
            = system ? g_settings_schema_source_lookup(system, GnomeCustomKeybinding::entrySchemaId, TRUE) : nullptr;
        REQUIRE_TEST_TOOLS(schema ? QString()
                                  : QStringLiteral("GNOME's media-keys schemas are not installed (scripts/install-deps "
                                                   "installs gnome-settings-daemon-common)"));
        g_settings_schema_unref(schema);
        // This process's own default store is never the user's, nor reached over a bus.
        qputenv("GSETTINGS_BACKEND", "memory");
        // This process and the children both get a bus address under the test home, so neither
        // uses the address inherited from the environment running the tests.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(TestHome::path()) + "/no-bus");
        // The children start from this process's environment, then take the keyfile backend, so
        // `gsettings` reads and writes the file that keyfile() names.
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        environment.insert(
            QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/no-bus").arg(TestHome::path()));
    }

    void TearDown() override
    {
        // The backend exists only if store() was called during this test.
        if (backend)
            g_object_unref(backend);
    }

    QString keyfile() const
    {
        // This is the default file of GIO's keyfile backend under XDG_CONFIG_HOME. It is where the
        // children write, since they are given GSETTINGS_BACKEND=keyfile and no file of their own.
        return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/glib-2.0/settings/keyfile");
    }

    // Made after the test's own `gsettings` writes, which the store reads when it opens.
    GSettingsBackend* store()
    {
        // The backend is created once per test and cached. Rooting it at "/" keeps each key under
        // its full settings path, the same layout `gsettings` writes.
        if (!backend)
            backend = g_keyfile_settings_backend_new(QFile::encodeName(keyfile()).constData(), "/", nullptr);
        return backend;
    }

    QString gsettings(const QStringList& arguments)
    {
        // The output is GVariant text, so strings come back quoted, e.g. 'Terminal', and lists as
        // ['a', 'b']. Trimming drops the tool's trailing newline.
        ToolOptions options;
        options.environment = environment;
        options.timeoutMs = 20000;
        return mustRun(QStringLiteral("gsettings"), arguments, options).trimmed();
    }

    // Another custom shortcut the user made in GNOME's settings before Meravox came along.
    void addUsersOwnShortcut()
    {
        // Sets the list to the user's path alone first, so a correct write from our side must
        // append our path rather than replace this one.
        gsettings({QStringLiteral("set"), listSchema, QStringLiteral("custom-keybindings"),
            QStringLiteral("['%1']").arg(userPath)});
        gsettings({QStringLiteral("set"), entrySchemaAt(userPath), QStringLiteral("name"), QStringLiteral("Terminal")});
        gsettings({QStringLiteral("set"), entrySchemaAt(userPath), QStringLiteral("command"),
            QStringLiteral("gnome-terminal")});
        gsettings(
            {QStringLiteral("set"), entrySchemaAt(userPath), QStringLiteral("binding"), QStringLiteral("<Super>t")});
    }

    void expectUsersOwnShortcutIntact()
    {
        // The name, command and binding are each compared in GVariant text. This catches an edit
        // of the user's entry as well as a removal.
        EXPECT_EQ(gsettings({QStringLiteral("get"), entrySchemaAt(userPath), QStringLiteral("name")}),
            QStringLiteral("'Terminal'"));
        EXPECT_EQ(gsettings({QStringLiteral("get"), entrySchemaAt(userPath), QStringLiteral("command")}),
            QStringLiteral("'gnome-terminal'"));
        EXPECT_EQ(gsettings({QStringLiteral("get"), entrySchemaAt(userPath), QStringLiteral("binding")}),
            QStringLiteral("'<Super>t'"));
    }

    // Reads the whole list, e.g. "['…/custom0/', '<ourPath>']", so both membership and order are
    // checked.
    QString listed() { return gsettings({QStringLiteral("get"), listSchema, QStringLiteral("custom-keybindings")}); }
    QString ours(const char* key)
    {
        return gsettings({QStringLiteral("get"), entrySchemaAt(ourPath), QLatin1String(key)});
    }

    // A schema folder of our own making, holding only `xml`.
    GSettingsSchemaSource* compiledSchemas(const QString& xml)
    {
        // Writes `xml` to a fresh folder and compiles it there. The folder is then opened as a
        // source with a null parent, so only these schemas are visible. The caller owns the
        // returned source. On failure the test is marked failed with GIO's message and null comes
        // back.
        const QString folder = TestHome::path() + QStringLiteral("/schemas");
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/test.gschema.xml"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml.toUtf8());
        file.close();
        mustRun(QStringLiteral("glib-compile-schemas"), {folder});
        GError* error = nullptr;
        GSettingsSchemaSource* source
            = g_settings_schema_source_new_from_directory(QFile::encodeName(folder).constData(), nullptr, TRUE, &error);
        EXPECT_TRUE(source) << (error ? error->message : "");
        if (error)
            g_error_free(error);
        return source;
    }

    // Set by SetUp and reused by every `gsettings` call. backend is created lazily by store() and
    // released in TearDown.
    QProcessEnvironment environment;
    GSettingsBackend* backend = nullptr;
};

} // namespace

TEST_F(GnomeKeybindingTest, OurEntryIsWrittenUpdatedAndRemovedBesideTheUsersOwn)
{
    addUsersOwnShortcut();
    // Built after the user's entry exists, on the backend opened over that same keyfile.
    GnomeCustomKeybinding keybinding(nullptr, store());
    ASSERT_TRUE(keybinding.isSupported());
    const GnomeCustomKeybinding::Entry entry {
        QStringLiteral("Meravox"), QStringLiteral("/usr/bin/meravox --toggle"), QStringLiteral("<Control><Alt>space")};

    ASSERT_TRUE(keybinding.write(entry).ok());
    // Our path is appended after the user's, in that order.
    EXPECT_EQ(listed(), QStringLiteral("['%1', '%2']").arg(userPath, ourPath));
    EXPECT_EQ(ours("name"), QStringLiteral("'Meravox'"));
    EXPECT_EQ(ours("command"), QStringLiteral("'/usr/bin/meravox --toggle'"));
    EXPECT_EQ(ours("binding"), QStringLiteral("'<Control><Alt>space'"));
    // read() gives back exactly the three fields that were written.
    EXPECT_EQ(keybinding.read(), std::optional(entry));

    // A new chord replaces the binding; the entry stays listed once.
    GnomeCustomKeybinding::Entry changed = entry;
    // Writing to the same path again must not list our entry a second time.
    changed.binding = QStringLiteral("<Control>F9");
    ASSERT_TRUE(keybinding.write(changed).ok());
    EXPECT_EQ(listed(), QStringLiteral("['%1', '%2']").arg(userPath, ourPath));
    EXPECT_EQ(ours("binding"), QStringLiteral("'<Control>F9'"));
    expectUsersOwnShortcutIntact();

    // After remove() our path is gone from the list, and reading our entry's binding gives the
    // empty value it falls back to once nothing is stored.
    keybinding.remove();
    EXPECT_EQ(listed(), QStringLiteral("['%1']").arg(userPath));
    EXPECT_EQ(ours("binding"), QStringLiteral("''"));
    EXPECT_EQ(keybinding.read(), std::nullopt);
    expectUsersOwnShortcutIntact();
}

// The entry is written only once the user agrees, follows the chord, and goes when turned off.
TEST_F(GnomeKeybindingTest, TheShortcutWritesTheEntryOnlyWhileTheUserAgrees)
{
    // Clearing the stored chord makes the shortcut use GlobalShortcut's default chord.
    addUsersOwnShortcut();
    SharedStore::remove(SharedStore::Key::shortcut);
    // A path with a space: GNOME splits the command as a shell would.
    const QString command = KeybindingLine::toggleCommand(QStringLiteral("/opt/Meravox Beta/meravox"));
    // The schemas are present, so canOffer() is true. isAvailable() stays false until the user
    // agrees.
    GnomeKeybindingShortcut shortcut(std::make_unique<GnomeCustomKeybinding>(nullptr, store()), command);
    QSignalSpy agreement(&shortcut, &GnomeKeybindingShortcut::agreementChanged);
    EXPECT_TRUE(shortcut.canOffer());
    EXPECT_FALSE(shortcut.isAvailable());

    // At launch without agreement, registration fails with desktopBindingOff and the list is left
    // untouched.
    auto atLaunch = shortcut.registerStoredShortcut();
    ASSERT_FALSE(atLaunch);
    EXPECT_EQ(atLaunch.error().kind, ShortcutError::Kind::desktopBindingOff);
    EXPECT_EQ(listed(), QStringLiteral("['%1']").arg(userPath));

    // Agreeing writes the entry with the default chord, stores the agreement, and emits
    // agreementChanged once.
    ASSERT_TRUE(shortcut.setAgreed(true).ok());
    EXPECT_EQ(agreement.count(), 1);
    EXPECT_TRUE(shortcut.isAvailable());
    EXPECT_TRUE(SharedStore::value(SharedStore::Key::gnomeKeybindingAgreed));
    EXPECT_EQ(shortcut.shortcut(), GlobalShortcut::defaultShortcut());
    EXPECT_EQ(listed(), QStringLiteral("['%1', '%2']").arg(userPath, ourPath));
    EXPECT_EQ(ours("binding"), QStringLiteral("'<Control><Alt>space'"));
    EXPECT_EQ(ours("name"), QStringLiteral("'Meravox'"));
    // Parses the command with shell rules, as GNOME does. The path with a space must come back as
    // one argument, followed by `--toggle` and nothing else.
    gchar** argv = nullptr;
    ASSERT_TRUE(g_shell_parse_argv(command.toUtf8().constData(), nullptr, &argv, nullptr));
    const QString written = gsettings({QStringLiteral("get"), entrySchemaAt(ourPath), QStringLiteral("command")});
    // The stored command holds single quotes, so GVariant text shows it inside double quotes.
    EXPECT_EQ(written, QStringLiteral("\"'/opt/Meravox Beta/meravox' --toggle\""));
    EXPECT_STREQ(argv[0], "/opt/Meravox Beta/meravox");
    EXPECT_STREQ(argv[1], "--toggle");
    EXPECT_EQ(argv[2], nullptr);
    g_strfreev(argv);

    // A new chord is rewritten in accelerator form (<Control><Shift>F9) and is also kept as the
    // stored shortcut.
    const QKeySequence chosen(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_F9);
    ASSERT_TRUE(shortcut.changeShortcut(chosen).ok());
    EXPECT_EQ(ours("binding"), QStringLiteral("'<Control><Shift>F9'"));
    EXPECT_EQ(GlobalShortcut::storedShortcut(), chosen);

    // The next launch finds the entry agreed to and writes the stored chord again.
    {
        // A fresh shortcut on a fresh keybinding reads the stored agreement and chord, and
        // registers them without being asked again.
        GnomeKeybindingShortcut nextLaunch(std::make_unique<GnomeCustomKeybinding>(nullptr, store()), command);
        ASSERT_TRUE(nextLaunch.registerStoredShortcut().ok());
        EXPECT_EQ(nextLaunch.shortcut(), chosen);
    }
    EXPECT_EQ(ours("binding"), QStringLiteral("'<Control><Shift>F9'"));

    // Turning off removes the entry, empties the shortcut, stores the refusal, and emits
    // agreementChanged a second time.
    ASSERT_TRUE(shortcut.setAgreed(false).ok());
    EXPECT_EQ(agreement.count(), 2);
    EXPECT_FALSE(shortcut.isAvailable());
    EXPECT_TRUE(shortcut.shortcut().isEmpty());
    EXPECT_FALSE(SharedStore::value(SharedStore::Key::gnomeKeybindingAgreed));
    EXPECT_EQ(listed(), QStringLiteral("['%1']").arg(userPath));
    expectUsersOwnShortcutIntact();
    // Turned off, a new chord is refused rather than written.
    const auto refused = shortcut.changeShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_F10));
    // The refusal carries desktopBindingOff, and the list still holds only the user's entry.
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ShortcutError::Kind::desktopBindingOff);
    EXPECT_EQ(listed(), QStringLiteral("['%1']").arg(userPath));
}

// Without GNOME's schemas (another desktop's packages, an older GNOME) nothing is written and
// nothing aborts: GIO would end the process for a schema it cannot find.
TEST_F(GnomeKeybindingTest, MissingSchemasAreReportedNeverFatal)
{
    struct Case {
        const char* name;
        const char* xml;
    };
    // The first case has no media-keys schema at all. The second has the list schema but no entry
    // schema to place at a path.
    const Case cases[] = {
        {"no media-keys schema",
            R"(<schemalist><schema id="org.example.other" path="/org/example/other/">
               <key name="x" type="s"><default>''</default></key></schema></schemalist>)"},
        {"no relocatable entry schema",
            R"(<schemalist><schema id="org.gnome.settings-daemon.plugins.media-keys"
               path="/org/gnome/settings-daemon/plugins/media-keys/">
               <key name="custom-keybindings" type="as"><default>[]</default></key></schema></schemalist>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a source that holds only its own XML, so GNOME's schemas are invisible to
        // it even when they are installed.
        GSettingsSchemaSource* schemas = compiledSchemas(QString::fromLatin1(c.xml));
        ASSERT_TRUE(schemas);
        GnomeKeybindingShortcut shortcut(std::make_unique<GnomeCustomKeybinding>(schemas, store()),
            KeybindingLine::toggleCommand(QStringLiteral("/usr/bin/meravox")));
        // The source is released right after construction, so the shortcut's later calls rely on
        // no reference held by the test.
        g_settings_schema_source_unref(schemas);
        EXPECT_FALSE(shortcut.canOffer());
        // Agreeing is refused as unavailable, and the agreement is not stored.
        const auto agreed = shortcut.setAgreed(true);
        ASSERT_FALSE(agreed);
        EXPECT_EQ(agreed.error().kind, ShortcutError::Kind::unavailable);
        EXPECT_FALSE(SharedStore::value(SharedStore::Key::gnomeKeybindingAgreed));
        EXPECT_FALSE(shortcut.isAvailable());
        // Turning off still succeeds with nothing to remove. No keyfile exists afterwards, so no
        // write was attempted.
        ASSERT_TRUE(shortcut.setAgreed(false).ok());
        EXPECT_FALSE(QFile::exists(keyfile()));
    }
}

// Which way the shortcut takes where no portal offers one.
TEST_F(GnomeKeybindingTest, WithoutThePortalGnomeOffersItsKeybindingAndOthersTheConfigLine)
{
    struct Case {
        const char* currentDesktop;
        bool gnome;
        const char* line;
    };
    // XDG_CURRENT_DESKTOP can be a colon list, so "ubuntu:GNOME" must still pick GNOME's
    // keybinding. An unknown or empty desktop gets a config shortcut with an empty line.
    const Case cases[] = {
        {"GNOME", true, ""},
        {"ubuntu:GNOME", true, ""},
        {"sway", false, "bindsym ctrl+alt+space exec /usr/bin/meravox --toggle"},
        {"Hyprland", false, "bind = CTRL ALT, space, exec, /usr/bin/meravox --toggle"},
        {"river", false, "riverctl map normal Control+Alt space spawn '/usr/bin/meravox --toggle'"},
        {"", false, ""},
    };
    // Clearing the stored chord makes each expected line show the default ctrl+alt+space.
    SharedStore::remove(SharedStore::Key::shortcut);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentDesktop);
        QStringList facts;
        // Each call adds exactly one "shortcut: " fact, which describes the way that was chosen.
        const auto shortcut = PlatformLoader::waylandShortcutFallback(
            QString::fromLatin1(c.currentDesktop), QStringLiteral("/usr/bin/meravox"), facts);
        ASSERT_TRUE(shortcut);
        ASSERT_EQ(facts.size(), 1);
        EXPECT_TRUE(facts.front().startsWith(QStringLiteral("shortcut: "))) << facts.front().toStdString();
        auto* gnome = qobject_cast<GnomeKeybindingShortcut*>(shortcut.get());
        auto* config = qobject_cast<CompositorConfigShortcut*>(shortcut.get());
        EXPECT_EQ(gnome != nullptr, c.gnome);
        EXPECT_EQ(config != nullptr, !c.gnome);
        // Nothing is written before the user agrees.
        EXPECT_FALSE(shortcut->isAvailable());
        // Before agreement, registration always fails. GNOME reports desktopBindingOff; other
        // desktops report compositorBinding and carry their config line.
        const auto registered = shortcut->registerStoredShortcut();
        ASSERT_FALSE(registered);
        EXPECT_EQ(registered.error().kind,
            c.gnome ? ShortcutError::Kind::desktopBindingOff : ShortcutError::Kind::compositorBinding);
        if (config) {
            EXPECT_EQ(config->configLine(), QString::fromLatin1(c.line));
            EXPECT_EQ(registered.error().configLine, QString::fromLatin1(c.line));
            // The launch notice says what to add.
            if (*c.line) {
                // Only a non-empty line is checked inside the notice, since an empty one would
                // match any text.
                EXPECT_TRUE(
                    registered.error().notice(QStringLiteral("Ctrl+Alt+Space")).contains(QLatin1String(c.line)));
            }
        }
    }
}
