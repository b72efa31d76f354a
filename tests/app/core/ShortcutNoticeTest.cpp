/*
 * Tests that ShortcutNotice::registerAtLaunch warns the user once when the dictation shortcut
 * cannot work. The warning goes both to the session's status-line notice and to a Notify call on a
 * private mock bus. Each test starts a MockBus and, in most cases, spawns a notification daemon
 * template under the Notifications name. It then clears or sets the stored shortcut, builds a
 * session, and registers either the fixture's fake global shortcut or a sway
 * CompositorConfigShortcut. Notifications are counted by reading the calls the mock bus recorded
 * at the Notifications path, so the waits poll that list.
 */
#include "SessionFixture.h"

#include "ExternalTool.h"
#include "MockBus.h"
#include "app/core/ShortcutNotice.h"
#include "app/platform/wayland/userbinding/CompositorConfigShortcut.h"
#include "kit/store/SharedStore.h"

#include <QTest>

namespace {

// Well-known bus name and object path of the freedesktop notification service; calls recorded
// under this pair are the notifications counted below.
const QString notificationsName = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

// A chord that another client holds is told once at launch, on the bus and on the status line.
TEST_F(SessionTest, ARefusedShortcutIsToldOnceWithTheWayOut)
{
    // These tests need the external mock-bus tools, whose absence MockBus::missing() reports to
    // the guard.
    REQUIRE_TEST_TOOLS(MockBus::missing());
    struct Case {
        const char* name;
        bool taken;
        bool notificationService;
    };
    const QKeySequence chord(Qt::ControlModifier | Qt::AltModifier | Qt::Key_Space);
    const QString notice = QStringLiteral(
        "Ctrl+Alt+Space doesn't start dictation: another application already uses it. Choose a different shortcut "
        "in Settings, or bind \"meravox --toggle\" to a key in your system's keyboard settings.");
    // taken: the chord is held elsewhere and a daemon listens; free: nothing holds it, so no
    // notice and no notification; noService: held, but no daemon, so only the status-line notice
    // is checked.
    for (const Case& c : {Case {"taken", true, true}, Case {"free", false, true}, Case {"noService", true, false}}) {
        SCOPED_TRACE(c.name);
        MockBus bus;
        ASSERT_TRUE(bus.start());
        if (c.notificationService) {
            ASSERT_TRUE(
                bus.spawn({QStringLiteral("--template"), QStringLiteral("notification_daemon")}, notificationsName));
        }
        // The default chord, whatever an earlier case chose.
        SharedStore::remove(SharedStore::Key::shortcut);
        makeSession();
        // The fake is unregistered first so registerAtLaunch performs the registration itself;
        // taken lists the chords the fake refuses.
        fakes.globalShortcut->unregister();
        fakes.globalShortcut->taken = c.taken ? QList {chord} : QList<QKeySequence> {};

        ShortcutNotice::registerAtLaunch(*fakes.globalShortcut, *session, bus.connection());

        EXPECT_EQ(session->shortcutNotice(), c.taken ? std::optional(notice) : std::nullopt);
        if (!c.notificationService)
            continue;
        // A taken chord gets up to 5 s for its Notify to arrive; a free one waits only 500 ms to
        // see that none comes. The wait's result is discarded because the count is asserted next.
        std::vector<MockBus::Call> notifications;
        (void)QTest::qWaitFor(
            [&] {
                notifications = bus.calls(notificationsName, notificationsPath);
                return !notifications.empty();
            },
            c.taken ? 5000 : 500);
        ASSERT_EQ(notifications.size(), c.taken ? 1u : 0u);
        if (!c.taken)
            continue;
        const QVariantList& arguments = notifications.front().arguments;
        EXPECT_EQ(notifications.front().method, QStringLiteral("Notify"));
        // Notify's arguments follow the freedesktop order (app name, replaces id, icon, summary,
        // body), so indexes 0, 3 and 4 hold the name, summary and body.
        ASSERT_GE(arguments.size(), 5);
        EXPECT_EQ(arguments[0].toString(), QStringLiteral("Meravox"));
        EXPECT_EQ(arguments[3].toString(), QStringLiteral("The Meravox shortcut doesn't work"));
        EXPECT_EQ(arguments[4].toString(), notice);

        // A shortcut chosen in Settings that works ends the notice.
        ASSERT_TRUE(fakes.globalShortcut->changeShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_F9)).ok());
        EXPECT_EQ(session->shortcutNotice(), std::nullopt);
        // Each case drops its session so the next one builds a fresh one with makeSession.
        session.reset();
    }
}

// On a compositor that binds keys only in its own configuration, the line to add is told; the same
// line is not told again at the next launch (the user may well have added it), a new chord's is.
TEST_F(SessionTest, ACompositorsConfigurationLineIsToldOncePerLine)
{
    REQUIRE_TEST_TOOLS(MockBus::missing());
    MockBus bus;
    ASSERT_TRUE(bus.start());
    ASSERT_TRUE(bus.spawn({QStringLiteral("--template"), QStringLiteral("notification_daemon")}, notificationsName));
    SharedStore::remove(SharedStore::Key::shortcut);
    // The bus and daemon live across all three launches, so this count is cumulative, not per
    // launch.
    const auto notified = [&] { return bus.calls(notificationsName, notificationsPath).size(); };
    struct Launch {
        const char* chord;
        size_t notifications;
        const char* toldLine;
    };
    // The launches trace the once-per-line rule. The first Ctrl+Alt+Space tells its bindsym line
    // and the count is 1. The same chord again sets no notice and the count stays 1. Ctrl+Alt+D
    // has a new line, so the count becomes 2.
    const Launch launches[] = {
        {"Ctrl+Alt+Space", 1, "bindsym ctrl+alt+space exec /usr/bin/meravox --toggle"},
        {"Ctrl+Alt+Space", 1, nullptr},
        {"Ctrl+Alt+D", 2, "bindsym ctrl+alt+d exec /usr/bin/meravox --toggle"},
    };
    for (const Launch& launch : launches) {
        SCOPED_TRACE(launch.chord);
        SharedStore::setValue(SharedStore::Key::shortcut, QString::fromLatin1(launch.chord));
        makeSession();
        // The command passed here is the one that must appear after exec in the told sway line.
        CompositorConfigShortcut shortcut(
            KeybindingLine::Compositor::sway, QStringLiteral("/usr/bin/meravox --toggle"));
        ShortcutNotice::registerAtLaunch(shortcut, *session, bus.connection());
        if (launch.toldLine) {
            ASSERT_TRUE(session->shortcutNotice());
            EXPECT_TRUE(session->shortcutNotice()->contains(QLatin1String(launch.toldLine)))
                << session->shortcutNotice()->toStdString();
            EXPECT_TRUE(QTest::qWaitFor([&] { return notified() == launch.notifications; }, 5000));
        } else {
            EXPECT_EQ(session->shortcutNotice(), std::nullopt);
            // With nothing to tell, a 300 ms pause gives a stray notification time to arrive
            // before the count is checked.
            QTest::qWait(300);
        }
        EXPECT_EQ(notified(), launch.notifications);
        session.reset();
    }
}

// The GlobalShortcuts portal answers after launch: a chord it turns down then is told as well.
TEST_F(SessionTest, AShortcutLostAfterLaunchIsToldOnce)
{
    REQUIRE_TEST_TOOLS(MockBus::missing());
    MockBus bus;
    ASSERT_TRUE(bus.start());
    ASSERT_TRUE(bus.spawn({QStringLiteral("--template"), QStringLiteral("notification_daemon")}, notificationsName));
    SharedStore::remove(SharedStore::Key::shortcut);
    makeSession();
    // Registration succeeds at launch, so no notice exists until the later failures.
    fakes.globalShortcut->unregister();
    fakes.globalShortcut->taken = {};

    ShortcutNotice::registerAtLaunch(*fakes.globalShortcut, *session, bus.connection());
    EXPECT_EQ(session->shortcutNotice(), std::nullopt);

    // The fake is unregistered again and registrationFailed is emitted twice. The notice must
    // equal the unavailable error's text for the default chord, and the second signal must not add
    // a second notification.
    fakes.globalShortcut->unregister();
    for (int i = 0; i < 2; ++i)
        emit fakes.globalShortcut->registrationFailed(ShortcutError {ShortcutError::Kind::unavailable});
    ASSERT_TRUE(session->shortcutNotice());
    EXPECT_EQ(*session->shortcutNotice(),
        ShortcutError {ShortcutError::Kind::unavailable}.notice(QStringLiteral("Ctrl+Alt+Space")));
    std::vector<MockBus::Call> notifications;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            notifications = bus.calls(notificationsName, notificationsPath);
            return !notifications.empty();
        },
        5000));
    // After the first notification arrives, this pause lets a duplicate show up before the count
    // of 1 is checked.
    QTest::qWait(300);
    EXPECT_EQ(bus.calls(notificationsName, notificationsPath).size(), 1u);
}
