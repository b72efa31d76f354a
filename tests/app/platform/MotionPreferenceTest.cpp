/*
 * Tests that MotionPreference takes its reduce-motion flag from two sources: the freedesktop
 * Settings portal on a private mock D-Bus, and a kdeglobals file in the config folder passed to
 * its constructor. For each portal test, the mock portal is spawned first and given a Python Read
 * body through the mock's AddMethod; only then is MotionPreference built. The test then polls with
 * qWaitFor, because the Read answer arrives asynchronously. User changes are imitated by emitting
 * SettingChanged through the mock's EmitSignal, and a QSignalSpy checks the reduceMotionChanged
 * payload. The KDE test rewrites and deletes kdeglobals and polls until the preference follows.
 */
#include "app/platform/MotionPreference.h"
#include "ExternalTool.h"
#include "MockBus.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Bus name, object path and interface of the portal; the mock is spawned under these, and every
// call and signal in this file targets them.
const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// A Settings portal whose Read answers GNOME's enable-animations (wrapped twice, as the portal
// does) and knows no other key. `changedMeanwhile`: the user flips the switch while the portal
// answers, so the change is announced before the answer, which holds the value from before.
void startPortal(MockBus& bus, bool animations, bool changedMeanwhile = false)
{
    // The mock object must exist before AddMethod can be called on it.
    ASSERT_TRUE(bus.spawn({portalName, portalPath, settingsInterface}, portalName));
    // Python line that emits SettingChanged with the opposite of `animations`, indented to sit
    // inside the if-branch; it runs before ret is set, so the signal leaves before the reply. For
    // example, animations=true gives a False signal followed by a True reply.
    const QString change = QStringLiteral(
        "    self.EmitSignal('%1', 'SettingChanged', 'ssv', [args[0], args[1], dbus.Boolean(%2, variant_level=1)])\n")
                               .arg(settingsInterface, animations ? QStringLiteral("False") : QStringLiteral("True"));
    // %1 is either empty or the change line, and %2 is the boolean the reply carries; any other
    // group or key raises NotFound, so a Read can fail.
    const QString code = QStringLiteral(
        "if args[0] == 'org.gnome.desktop.interface' and args[1] == 'enable-animations':\n"
        "%1"
        "    ret = dbus.Boolean(%2, variant_level=2)\n"
        "else:\n"
        "    raise dbus.exceptions.DBusException('no such key', name='org.freedesktop.portal.Error.NotFound')\n")
                             .arg(changedMeanwhile ? change : QString(),
                                 animations ? QStringLiteral("True") : QStringLiteral("False"));
    // AddMethod takes interface, method name, in-signature, out-signature and body; "ss" matches
    // Read(group, key) and "v" its variant answer.
    QDBusMessage add = QDBusMessage::createMethodCall(
        portalName, portalPath, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddMethod"));
    add << settingsInterface << QStringLiteral("Read") << QStringLiteral("ss") << QStringLiteral("v") << code;
    const QDBusMessage reply = bus.connection().call(add);
    // A reply of any other type means the mock refused the method; its error text is printed.
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

// The value is wrapped in QDBusVariant so it travels as a variant, matching the "v" in the "ssv"
// signature.
void emitSettingChanged(MockBus& bus, const QString& group, const QString& key, const QVariant& value)
{
    QDBusMessage emitSignal = QDBusMessage::createMethodCall(
        portalName, portalPath, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
    emitSignal << settingsInterface << QStringLiteral("SettingChanged") << QStringLiteral("ssv")
               << QVariantList {group, key, QVariant::fromValue(QDBusVariant(value))};
    const QDBusMessage reply = bus.connection().call(emitSignal);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

// Truncate drops the tail of a longer earlier write, for example "1.5" followed by "0". The other
// group around the KDE one leaves AnimationDurationFactor as the only key that matters.
void writeKdeGlobals(const QString& folder, const QByteArray& factor)
{
    QFile file(folder + QStringLiteral("/kdeglobals"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[General]\nColorScheme=BreezeDark\n\n[KDE]\nAnimationDurationFactor=" + factor + "\n");
}

} // namespace

// Expected reduceMotion is the inverse of enable-animations. With animations off at launch it
// starts true, and after the emitted flip it becomes false; each round uses a fresh bus and config
// folder.
TEST(MotionPreference, FollowsGnomeThroughTheSettingsPortal)
{
    REQUIRE_TEST_TOOLS(MockBus::missing());
    for (const bool animations : {false, true}) {
        SCOPED_TRACE(animations ? "animations on at launch" : "animations off at launch");
        MockBus bus;
        ASSERT_TRUE(bus.start());
        startPortal(bus, animations);
        QTemporaryDir config;
        MotionPreference preference(bus.connection(), config.path());
        QSignalSpy changes(&preference, &MotionPreference::reduceMotionChanged);

        // qWaitFor spins the event loop, so the asynchronous Read reply can be handled within 5 s.
        EXPECT_TRUE(QTest::qWaitFor([&] { return preference.reduceMotion() == !animations; }, 5000));

        // The user flips the switch in the desktop's settings.
        emitSettingChanged(bus, QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
            QVariant(animations ? false : true));
        EXPECT_TRUE(QTest::qWaitFor([&] { return preference.reduceMotion() == animations; }, 5000));
        // Asserted before last() is read, because there is no last entry on an empty spy.
        ASSERT_FALSE(changes.isEmpty());
        EXPECT_EQ(changes.last().at(0).toBool(), animations);
        // Another setting changing leaves it alone.
        emitSettingChanged(bus, QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("font-name"),
            QVariant(QStringLiteral("Cantarell 11")));
        // A fixed wait, not a poll: the expectation is that nothing changes, so there is no
        // condition to wait for.
        QTest::qWait(200);
        EXPECT_EQ(preference.reduceMotion(), animations);
    }
}

// The portal emits the flipped value (reduce motion true) before replying with the older one
// (animations true). The preference must keep the signalled value even though the stale answer
// arrives later.
TEST(MotionPreference, AChangeAnnouncedBeforeTheFirstAnswerWins)
{
    REQUIRE_TEST_TOOLS(MockBus::missing());
    MockBus bus;
    ASSERT_TRUE(bus.start());
    startPortal(bus, true, true);
    QTemporaryDir config;
    MotionPreference preference(bus.connection(), config.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return preference.reduceMotion(); }, 5000)) << "the change never arrived";
    // Both Reads answered, and then some.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Counts the Read calls the mock logged on the portal object; waiting for exactly two
            // means the replies have been sent before the last check.
            int reads = 0;
            for (const MockBus::Call& call : bus.calls(portalName, portalPath))
                reads += call.method == QLatin1String("Read") ? 1 : 0;
            return reads == 2;
        },
        5000));
    // Extra time for those replies to be handled; a stale reply applied now would turn
    // reduceMotion back to false.
    QTest::qWait(300);
    EXPECT_TRUE(preference.reduceMotion()) << "the older answer overwrote the change";
}

// KDE without a portal answer: kdeglobals, read at once and followed as KDE rewrites it.
TEST(MotionPreference, FollowsKdeGlobals)
{
    REQUIRE_TEST_TOOLS(MockBus::missing());
    MockBus bus;
    // The bus carries no portal, so only kdeglobals decides here.
    ASSERT_TRUE(bus.start());
    QTemporaryDir config;
    // Factor 0 means reduce motion. It is written before construction, so the check right after
    // the constructor needs no wait.
    writeKdeGlobals(config.path(), "0");
    MotionPreference preference(bus.connection(), config.path());
    EXPECT_TRUE(preference.reduceMotion());

    // Later rewrites are followed while the object lives, so the test polls; a non-zero factor
    // such as 1.5 turns reduceMotion off.
    writeKdeGlobals(config.path(), "1.5");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !preference.reduceMotion(); }, 5000));
    writeKdeGlobals(config.path(), "0");
    EXPECT_TRUE(QTest::qWaitFor([&] { return preference.reduceMotion(); }, 5000));
    // The setting removed: KDE's default, animations on.
    QFile::remove(config.path() + QStringLiteral("/kdeglobals"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !preference.reduceMotion(); }, 5000));
}
