/*
 * Exercises PortalGlobalShortcut and PortalRemoteDesktopPaster against a dbusmock portal on a
 * private bus. PortalBus starts the bus and spawns the portal template with JSON modes that choose
 * how it answers. It also reads back the recorded calls and makes the mock emit signals. The tests
 * drive each class, then inspect the recorded calls, peeling D-Bus wrappers with unwrap, mapOf,
 * shortcutsOf and pathOf. Session paths are predicted from this connection's unique name and the
 * tokens the classes sent, so every call and signal can be tied to its session.
 */
#include "app/platform/wayland/portal/PortalGlobalShortcut.h"
#include "app/platform/wayland/portal/PortalRemoteDesktopPaster.h"
#include "kit/store/SharedStore.h"

#include "ExternalTool.h"
#include "MockBus.h"
#include "RunTask.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeGlobalShortcut.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace {

const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

// A private bus with the stand-in portal answering in `modes` (see portal_template.py).
class PortalBus {
public:
    // If the bus fails to start, ready() stays false. Without a portal the bare bus counts as
    // ready. Otherwise this connection's unique name is added under "client", and the modes are
    // sent as compact JSON.
    explicit PortalBus(QVariantMap modes = {}, bool withPortal = true)
    {
        if (!m_bus.start())
            return;
        if (!withPortal) {
            m_ready = true;
            return;
        }
        modes.insert(QStringLiteral("client"), connection().baseService());
        const QString parameters
            = QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(modes)).toJson(QJsonDocument::Compact));
        m_ready = m_bus.spawn({QStringLiteral("--template"), QStringLiteral(MERAVOX_PORTAL_TEMPLATE),
                                  QStringLiteral("--parameters"), parameters},
            portalName);
    }

    bool ready() const { return m_ready; }
    QDBusConnection connection() const { return m_bus.connection(); }

    // The calls of one method, with their arguments.
    QList<QVariantList> calls(const QString& method, const QString& path = portalPath) const
    {
        // Keeps the calls in the order dbusmock recorded them, filtered by method on one object
        // path. By default that is the portal's main object.
        QList<QVariantList> out;
        for (const MockBus::Call& call : m_bus.calls(portalName, path))
            if (call.method == method)
                out << call.arguments;
        return out;
    }

    void emitSignal(const QString& path, const QString& interface, const QString& name, const QString& signature,
        const QVariantList& arguments)
    {
        // Uses dbusmock's EmitSignal on the object at `path`, so the signal appears to come from
        // that object. The reply is asserted so a rejected emit fails the test.
        QDBusMessage message
            = QDBusMessage::createMethodCall(portalName, path, mockInterface, QStringLiteral("EmitSignal"));
        message << interface << name << signature << arguments;
        const QDBusMessage reply = connection().call(message);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    QString expectedPath(const QString& kind) const
    {
        // Turns the unique name into the portal path segment. For example, ":1.42" becomes "1_42",
        // giving ".../session/1_42/". A token appended to that gives the full path.
        QString sender = connection().baseService().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        return QStringLiteral("%1/%2/%3/").arg(portalPath, kind, sender);
    }

private:
    MockBus m_bus;
    bool m_ready = false;
};

// dbusmock hands a{sv} arguments back as maps whose values may still be wrapped.
QVariant unwrap(QVariant value)
{
    // Loops because one value can be wrapped in several QDBusVariant layers.
    while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

QVariantMap mapOf(const QVariant& value)
{
    QVariantMap out;
    const QVariant inner = unwrap(value);
    // An a{sv} can arrive still marshalled as a QDBusArgument or already as a map. Both are
    // accepted, and each value is then unwrapped.
    if (inner.metaType() == QMetaType::fromType<QDBusArgument>())
        inner.value<QDBusArgument>() >> out;
    else
        out = inner.toMap();
    for (auto it = out.begin(); it != out.end(); ++it)
        it.value() = unwrap(it.value());
    return out;
}

// The a(sa{sv}) list as (id, preferred_trigger) pairs.
QList<std::pair<QString, QString>> shortcutsOf(const QVariant& value)
{
    // Walks an array of (id, properties) structures. Only preferred_trigger is kept, and it is an
    // empty string when absent.
    QList<std::pair<QString, QString>> out;
    const QDBusArgument list = unwrap(value).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString id;
        QVariantMap properties;
        list.beginStructure();
        list >> id >> properties;
        list.endStructure();
        out << std::pair {id, unwrap(properties.value(QStringLiteral("preferred_trigger"))).toString()};
    }
    list.endArray();
    return out;
}

QString pathOf(const QVariant& value)
{
    return unwrap(value).value<QDBusObjectPath>().path();
}

void activate(PortalBus& bus, const QString& session, const QString& id)
{
    // The arguments match the osta{sv} signature: session path, shortcut id, a timestamp of 42,
    // and empty options.
    bus.emitSignal(portalPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"),
        QStringLiteral("osta{sv}"),
        {QVariant::fromValue(QDBusObjectPath(session)), id, QVariant::fromValue(qulonglong(42)), QVariantMap()});
}

} // namespace

TEST(PortalGlobalShortcut, RegistersTheChordThroughCreateSessionAndFollowsActivated)
{
    REQUIRE_TEST_TOOLS(MockBus::missing());
    PortalBus bus;
    ASSERT_TRUE(bus.ready());
    PortalGlobalShortcut shortcut(bus.connection());
    QSignalSpy bound(&shortcut, &PortalGlobalShortcut::bound);
    QSignalSpy activated(&shortcut, &GlobalShortcut::activated);

    // Registration is accepted at once. isBound() turns true only after the portal's answers
    // arrive.
    ASSERT_TRUE(shortcut.registerStoredShortcut());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shortcut.isBound(); }, 10000));
    EXPECT_EQ(bound.count(), 1);
    EXPECT_EQ(shortcut.shortcut(), GlobalShortcut::storedShortcut());

    const auto created = bus.calls(QStringLiteral("CreateSession"));
    ASSERT_EQ(created.size(), 1);
    // CreateSession's first argument is its options. Both tokens must be set, since the portal
    // builds the request and session paths from them.
    const QVariantMap options = mapOf(created[0].value(0));
    const QString sessionToken = options.value(QStringLiteral("session_handle_token")).toString();
    ASSERT_FALSE(sessionToken.isEmpty());
    EXPECT_FALSE(options.value(QStringLiteral("handle_token")).toString().isEmpty());
    // KDE registers only what CreateSession names.
    using Shortcuts = QList<std::pair<QString, QString>>;
    EXPECT_EQ(shortcutsOf(options.value(QStringLiteral("shortcuts"))),
        (Shortcuts {{QStringLiteral("toggleRecording"), QStringLiteral("CTRL+ALT+space")}}));
    // BindShortcuts must target the session path built from the session token.
    const QString session = bus.expectedPath(QStringLiteral("session")) + sessionToken;
    const auto bindCalls = bus.calls(QStringLiteral("BindShortcuts"));
    ASSERT_EQ(bindCalls.size(), 1);
    EXPECT_EQ(pathOf(bindCalls[0].value(0)), session);

    // Only our session's shortcut counts.
    activate(bus, session, QStringLiteral("somethingElse"));
    // An activation from an unrelated session path is ignored, and so is an unknown id on our
    // session. Only the third call counts.
    activate(bus, portalPath + QStringLiteral("/session/1_99/other"), QStringLiteral("toggleRecording"));
    activate(bus, session, QStringLiteral("toggleRecording"));
    // After the first activation the test waits 200 ms more, so a stray second one would show up
    // in the count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated.count() >= 1; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(activated.count(), 1);

    // A new chord: the old session is closed and a new one names the new trigger.
    const QKeySequence chord(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_D);
    // Changing the chord closes the old session once and creates a second one. That one's
    // shortcuts carry the new trigger.
    ASSERT_TRUE(shortcut.changeShortcut(chord));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.calls(QStringLiteral("BindShortcuts")).size() == 2; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shortcut.isBound(); }, 10000));
    EXPECT_EQ(bus.calls(QStringLiteral("Close"), session).size(), 1);
    const auto recreated = bus.calls(QStringLiteral("CreateSession"));
    ASSERT_EQ(recreated.size(), 2);
    EXPECT_EQ(shortcutsOf(mapOf(recreated[1].value(0)).value(QStringLiteral("shortcuts"))),
        (Shortcuts {{QStringLiteral("toggleRecording"), QStringLiteral("CTRL+SHIFT+d")}}));
    // An activation on the closed session path must no longer fire.
    activate(bus, session, QStringLiteral("toggleRecording"));
    QTest::qWait(300);
    EXPECT_EQ(activated.count(), 1) << "the closed session's shortcut still fired";
}

TEST(PortalGlobalShortcut, TriggerNamesFollowTheShortcutsFormat)
{
    const struct {
        QKeySequence sequence;
        const char* trigger;
    } cases[] = {
        {QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_Space), "CTRL+ALT+space"},
        {QKeySequence(Qt::MetaModifier | Qt::ShiftModifier | Qt::Key_R), "SHIFT+LOGO+r"},
        {QKeySequence(Qt::Key_F9), "F9"},
        {QKeySequence(Qt::AltModifier | Qt::Key_5), "ALT+5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortalGlobalShortcut::trigger(c.sequence), QLatin1String(c.trigger));
}

TEST(PortalGlobalShortcut, AnAbsentPortalHandsTheChordToTheFallback)
{
    REQUIRE_TEST_TOOLS(MockBus::missing());
    const struct {
        const char* name;
        bool withPortal;
        const char* mode;
    } cases[] = {
        {"no portal on the bus", false, ""},
        {"no such interface", true, "absent"},
        {"response 2", true, "ended"},
        {"binding refused", true, "refuse"},
    };
    for (const auto& c : cases) {
        for (const bool withFallback : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (withFallback ? ", with a fallback" : ", no fallback"));
            PortalBus bus({{QStringLiteral("shortcuts"), QString::fromLatin1(c.mode)}}, c.withPortal);
            ASSERT_TRUE(bus.ready());
            // The fake is owned by a unique_ptr that moves into the shortcut. The raw pointer is
            // kept so its grabs can still be read afterwards.
            auto fallbackOwned = std::make_unique<FakeGlobalShortcut>();
            FakeGlobalShortcut* fallback = withFallback ? fallbackOwned.get() : nullptr;
            PortalGlobalShortcut shortcut(bus.connection(), withFallback ? std::move(fallbackOwned) : nullptr);
            QSignalSpy unavailable(&shortcut, &PortalGlobalShortcut::unavailableHere);
            QSignalSpy activated(&shortcut, &GlobalShortcut::activated);
            QSignalSpy failed(&shortcut, &GlobalShortcut::registrationFailed);

            const QKeySequence stored = GlobalShortcut::storedShortcut();
            // Accepted at once; the portal's answer comes later.
            ASSERT_TRUE(shortcut.registerStoredShortcut());
            // Each failure ends in exactly one unavailableHere signal. Without a fallback the
            // shortcut is left empty and registrationFailed fires once.
            ASSERT_TRUE(QTest::qWaitFor([&] { return unavailable.count() == 1; }, 10000));
            EXPECT_FALSE(shortcut.isBound());
            EXPECT_EQ(shortcut.isAvailable(), withFallback);
            if (!withFallback) {
                EXPECT_TRUE(shortcut.shortcut().isEmpty()) << "claims a shortcut nothing holds";
                EXPECT_EQ(failed.count(), 1) << "the loss goes untold";
                continue;
            }
            EXPECT_EQ(failed.count(), 0);
            // With a fallback, the stored chord is grabbed there, its press comes out as
            // activated, and registrationFailed never fires.
            EXPECT_EQ(fallback->grabs, QList<QKeySequence> {stored});
            EXPECT_EQ(shortcut.shortcut(), stored);
            fallback->press();
            EXPECT_EQ(activated.count(), 1);
            // Later chord changes go to the fallback too.
            const QKeySequence chord(Qt::ControlModifier | Qt::AltModifier | Qt::Key_K);
            ASSERT_TRUE(shortcut.changeShortcut(chord));
            EXPECT_EQ(fallback->grabs.last(), chord);
        }
    }
}

TEST(PortalRemoteDesktopPaster, StartsOnceSendsTheChordAsKeysymsAndKeepsTheRestoreToken)
{
    REQUIRE_TEST_TOOLS(MockBus::missing());
    PortalBus bus({{QStringLiteral("restore_token"), QStringLiteral("token-2")}});
    ASSERT_TRUE(bus.ready());
    // token-1 is stored before starting, and the mock is set to hand back token-2.
    SharedStore::setValue(SharedStore::Key::remoteDesktopRestoreToken, QStringLiteral("token-1"));
    FakeClipboard clipboard;
    PortalRemoteDesktopPaster paster(bus.connection(), clipboard);
    // Before start() the paster is not allowed, and sending a chord fails.
    EXPECT_FALSE(paster.isAllowed());
    EXPECT_FALSE(runTask(paster.sendPasteChord(std::nullopt))) << "typed before the session started";

    // Calling start() while starting and again after started still makes only one CreateSession.
    paster.start();
    paster.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return paster.state() != PortalRemoteDesktopPaster::State::starting; }, 10000));
    ASSERT_EQ(paster.state(), PortalRemoteDesktopPaster::State::started);
    EXPECT_TRUE(paster.isAllowed());
    paster.start();
    QTest::qWait(100);
    EXPECT_EQ(bus.calls(QStringLiteral("CreateSession")).size(), 1) << "one session per run";

    const auto selected = bus.calls(QStringLiteral("SelectDevices"));
    ASSERT_EQ(selected.size(), 1);
    // SelectDevices takes the session path first and its options second. The options must carry
    // the stored token-1.
    const QVariantMap options = mapOf(selected[0].value(1));
    EXPECT_EQ(options.value(QStringLiteral("types")).toUInt(), 1u) << "keyboard";
    EXPECT_EQ(options.value(QStringLiteral("persist_mode")).toUInt(), 2u);
    EXPECT_EQ(options.value(QStringLiteral("restore_token")).toString(), QStringLiteral("token-1"));
    const auto createOptions = mapOf(bus.calls(QStringLiteral("CreateSession"))[0].value(0));
    const QString session = bus.expectedPath(QStringLiteral("session"))
        + createOptions.value(QStringLiteral("session_handle_token")).toString();
    EXPECT_EQ(pathOf(selected[0].value(0)), session);
    // The token returned by Start replaces the stored one.
    EXPECT_EQ(SharedStore::value(SharedStore::Key::remoteDesktopRestoreToken), QStringLiteral("token-2"))
        << "the token Start handed back is the one for next time";

    // Modifiers first, released in reverse; the chord by the target's app id.
    const struct {
        const char* name;
        std::optional<QString> appId;
        QList<int> keysyms;
    } cases[] = {
        {"no target", std::nullopt, {XK_Control_L, XK_v}},
        {"an editor", QStringLiteral("org.kde.kate"), {XK_Control_L, XK_v}},
        {"a terminal", QStringLiteral("org.kde.konsole"), {XK_Control_L, XK_Shift_L, XK_v}},
    };
    // Each case compares (keysym, state) pairs, where 1 means pressed and 0 released. Keys are
    // pressed in order and released in reverse. For example, Control_L, Shift_L, v gives three
    // presses, then v, Shift_L and Control_L released.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = bus.calls(QStringLiteral("NotifyKeyboardKeysym")).size();
        std::optional<RunningApplication> target;
        if (c.appId)
            target = RunningApplication {0, c.appId, 0, {}};
        EXPECT_TRUE(runTask(paster.sendPasteChord(target)));
        const auto sent = bus.calls(QStringLiteral("NotifyKeyboardKeysym")).mid(before);
        QList<std::pair<int, uint>> events;
        for (const QVariantList& call : sent) {
            EXPECT_EQ(pathOf(call.value(0)), session);
            // The keysym and its state are the third and fourth arguments. The first argument must
            // be our session path.
            events << std::pair {unwrap(call.value(2)).toInt(), unwrap(call.value(3)).toUInt()};
        }
        QList<std::pair<int, uint>> expected;
        for (const int keysym : c.keysyms)
            expected << std::pair {keysym, 1u};
        for (auto it = c.keysyms.rbegin(); it != c.keysyms.rend(); ++it)
            expected << std::pair {*it, 0u};
        EXPECT_EQ(events, expected);
    }

    // The portal (or the user, from the desktop's indicator) ends the session.
    QSignalSpy states(&paster, &PortalRemoteDesktopPaster::stateChanged);
    // A Closed signal emitted from the session object moves the paster to closed. Later chords
    // then fail without any call to the portal.
    bus.emitSignal(session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"),
        QStringLiteral("a{sv}"), {QVariantMap()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return paster.state() == PortalRemoteDesktopPaster::State::closed; }, 5000));
    EXPECT_FALSE(paster.isAllowed());
    const qsizetype before = bus.calls(QStringLiteral("NotifyKeyboardKeysym")).size();
    EXPECT_FALSE(runTask(paster.sendPasteChord(std::nullopt)));
    EXPECT_EQ(bus.calls(QStringLiteral("NotifyKeyboardKeysym")).size(), before);
}

TEST(PortalRemoteDesktopPaster, ARefusalOrAnAbsentPortalLeavesTranscriptsCopied)
{
    REQUIRE_TEST_TOOLS(MockBus::missing());
    using State = PortalRemoteDesktopPaster::State;
    const struct {
        const char* name;
        bool withPortal;
        const char* mode;
        State state;
    } cases[] = {
        {"the user says no", true, "refuse", State::refused},
        {"no keyboard granted", true, "no-keyboard", State::refused},
        {"no such interface", true, "absent", State::absent},
        {"no portal on the bus", false, "", State::absent},
    };
    // Refusals end in refused and an absent portal ends in absent. In every case sending a chord
    // fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PortalBus bus({{QStringLiteral("remote"), QString::fromLatin1(c.mode)}}, c.withPortal);
        ASSERT_TRUE(bus.ready());
        SharedStore::setValue(SharedStore::Key::remoteDesktopRestoreToken, QStringLiteral("stale"));
        FakeClipboard clipboard;
        PortalRemoteDesktopPaster paster(bus.connection(), clipboard);
        paster.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return paster.state() == c.state; }, 10000))
            << "state " << int(paster.state());
        EXPECT_FALSE(paster.isAllowed());
        EXPECT_FALSE(runTask(paster.sendPasteChord(std::nullopt)));
        if (c.withPortal) {
            EXPECT_TRUE(bus.calls(QStringLiteral("NotifyKeyboardKeysym")).isEmpty());
        }
        // After a refusal the stale token is removed from the store.
        if (c.state == State::refused) {
            EXPECT_FALSE(SharedStore::value(SharedStore::Key::remoteDesktopRestoreToken))
                << "a token that did not spare the question is kept";
        }
    }
}

// KDE's backend, started by our first call, answers 2 until it has met the compositor.
TEST(PortalRemoteDesktopPaster, APortalThatIsNotReadyYetIsAskedAgain)
{
    REQUIRE_TEST_TOOLS(MockBus::missing());
    PortalBus bus({{QStringLiteral("remote"), QStringLiteral("late")},
        {QStringLiteral("restore_token"), QStringLiteral("token-2")}});
    ASSERT_TRUE(bus.ready());
    SharedStore::setValue(SharedStore::Key::remoteDesktopRestoreToken, QStringLiteral("token-1"));
    FakeClipboard clipboard;
    PortalRemoteDesktopPaster paster(bus.connection(), clipboard);
    QSignalSpy states(&paster, &PortalRemoteDesktopPaster::stateChanged);
    paster.start();
    // The "late" mode fails the first tries. The paster must retry until started, within 20 s,
    // emitting exactly two state changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return paster.state() != PortalRemoteDesktopPaster::State::starting; }, 20000));
    EXPECT_EQ(paster.state(), PortalRemoteDesktopPaster::State::started);
    ASSERT_EQ(states.size(), 2) << "gave up in between";
    EXPECT_TRUE(paster.isAllowed());

    // CreateSession ended; then Start ended; then the whole way through.
    const auto created = bus.calls(QStringLiteral("CreateSession"));
    // The first try ended at CreateSession and the second at Start. Only the third went all the
    // way through, so there are three CreateSession calls, two Start calls and two SelectDevices
    // calls.
    ASSERT_EQ(created.size(), 3);
    EXPECT_EQ(bus.calls(QStringLiteral("Start")).size(), 2);
    const auto selected = bus.calls(QStringLiteral("SelectDevices"));
    ASSERT_EQ(selected.size(), 2);
    // Both SelectDevices calls still send token-1, since a portal that was not ready is not
    // treated as a refusal.
    for (const QVariantList& call : selected)
        EXPECT_EQ(mapOf(call.value(1)).value(QStringLiteral("restore_token")).toString(), QStringLiteral("token-1"))
            << "a portal that was not ready did not refuse the token";
    // The second try's session, rebuilt from its token, must have been closed exactly once.
    const QString abandoned = bus.expectedPath(QStringLiteral("session"))
        + mapOf(created[1].value(0)).value(QStringLiteral("session_handle_token")).toString();
    EXPECT_EQ(bus.calls(QStringLiteral("Close"), abandoned).size(), 1) << "the session of the failed try stays open";
    EXPECT_EQ(SharedStore::value(SharedStore::Key::remoteDesktopRestoreToken), QStringLiteral("token-2"));
    EXPECT_TRUE(runTask(paster.sendPasteChord(std::nullopt)));
}
