// Our wlroots clients (data-control clipboard, foreign-toplevel tracker, virtual keyboard)
// against a headless sway, checked with wl-clipboard and a native Wayland Qt line edit.
#include "ExternalTool.h"
#include "RunTask.h"
#include "TestHome.h"
#include "app/platform/QtClipboard.h"
#include "app/platform/null/NullPaster.h"
#include "app/platform/wayland/WaylandConnection.h"
#include "app/platform/wayland/WlrDataControlClipboard.h"
#include "app/platform/wayland/WlrToplevelTracker.h"
#include "app/platform/wayland/WlrVirtualKeyboardPaster.h"
#include "app/shell/PlatformLoader.h"
#include "platform/SwayTestSession.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// Returns the file as UTF-8, or an empty string when it cannot be opened; the polls treat that as
// not yet written.
QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The user's physical keyboard with the Ethiopic layout, as a second virtual keyboard: once it has
// typed, the focused client holds the Ethiopic keymap, and the key labelled V types ሸ.
class EthiopicKeyboard {
public:
    // Compiles an evdev/pc105 keymap with the et layout and writes its text, including the
    // terminating zero (size = strlen + 1), into a memfd. That memfd is uploaded on a new virtual
    // keyboard, which is only created when the keymap compiled and the full text was written;
    // otherwise isValid() is false. The flush sends the queued requests.
    explicit EthiopicKeyboard(WaylandConnection& connection)
        : m_connection(connection)
    {
        xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        const xkb_rule_names names {"evdev", "pc105", "et", "", ""};
        xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (keymap != nullptr) {
            char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
            const int fd = memfd_create("et-keymap", MFD_CLOEXEC);
            const size_t size = strlen(text) + 1;
            if (write(fd, text, size) == static_cast<ssize_t>(size)) {
                m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
                    connection.virtualKeyboardManager(), connection.seat());
                zwp_virtual_keyboard_v1_keymap(m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, size);
            }
            close(fd);
            free(text);
            xkb_keymap_unref(keymap);
        }
        xkb_context_unref(context);
        connection.flush();
    }
    // Destroys the keyboard only if it was made, and flushes so the compositor hears of it at
    // once.
    ~EthiopicKeyboard()
    {
        if (m_keyboard != nullptr)
            zwp_virtual_keyboard_v1_destroy(m_keyboard);
        m_connection.flush();
    }
    bool isValid() const { return m_keyboard != nullptr; }

    // The key labelled V (evdev code 47), pressed and let go.
    void typeV()
    {
        // The second argument is the event time; 1 then 2 keeps the release after the press.
        zwp_virtual_keyboard_v1_key(m_keyboard, 1, 47, WL_KEYBOARD_KEY_STATE_PRESSED);
        zwp_virtual_keyboard_v1_key(m_keyboard, 2, 47, WL_KEYBOARD_KEY_STATE_RELEASED);
        m_connection.flush();
    }

private:
    // Held by reference: the connection must outlive this keyboard.
    WaylandConnection& m_connection;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
};

// One headless sway session is shared by every test in the suite. A start failure is stored so
// that each test reports it from SetUp.
class WlrOnSway : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // With tools missing, no session is made and sway stays null; each test's SetUp checks the
        // same tools before its body runs.
        if (!SwayTestSession::missingTools().isEmpty())
            return;
        sway = new SwayTestSession;
        // The user types Amharic: the chord must not depend on the seat's layout.
        startFailure = sway->start({QStringLiteral("input * xkb_layout et")});
    }

    static void TearDownTestSuite()
    {
        delete sway;
        sway = nullptr;
    }

    void SetUp() override
    {
        REQUIRE_TEST_TOOLS(SwayTestSession::missingTools());
        REQUIRE_TEST_TOOLS(missingTools({QStringLiteral("wl-copy"), QStringLiteral("wl-paste")}));
        ASSERT_TRUE(startFailure.isEmpty()) << startFailure.toStdString();
    }

    // Stops the helper processes a test may have started: terminate first, and kill if it has not
    // ended within 5 s.
    void TearDown() override
    {
        for (QProcess* process : {&lineEdit, &userCopy}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    static QProcessEnvironment environment()
    {
        // Clients in the session get a bus address in the test home that nothing here creates.
        return sway->clientEnvironment(QStringLiteral("unix:path=") + TestHome::path() + QStringLiteral("/no-bus"));
    }

    // wl-paste while our event loop keeps running: our own sources answer from it.
    static QByteArray wlPaste(const QStringList& args)
    {
        QProcess paste;
        paste.setProcessEnvironment(environment());
        paste.start(QStringLiteral("wl-paste"), args);
        // Polled instead of blocking, so our event loop keeps serving our sources. A hang or
        // failure returns marker text, so comparisons fail with a readable value.
        if (!QTest::qWaitFor([&] { return paste.state() == QProcess::NotRunning; }, 10000)) {
            paste.kill();
            paste.waitForFinished(2000);
            return "(wl-paste hung)";
        }
        return paste.exitCode() == 0 ? paste.readAllStandardOutput() : QByteArray("(wl-paste failed)");
    }

    static std::shared_ptr<WaylandConnection> connect()
    {
        auto connection = WaylandConnection::open(sway->waylandDisplay());
        // EXPECT rather than ASSERT, because this function returns a value; callers check the
        // pointer again.
        EXPECT_TRUE(connection);
        return connection;
    }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite; null when tools are missing.
    static inline SwayTestSession* sway = nullptr;
    static inline QString startFailure;
    QProcess lineEdit;
    QProcess userCopy;
};

} // namespace

TEST_F(WlrOnSway, ClipboardKeepsEveryFormatAcrossAPasteAndGivesWayToANewerCopy)
{
    // Two connections: owner plays another program holding the clipboard, and clipboard is the
    // reader under test.
    auto ownerConnection = connect();
    auto readerConnection = connect();
    ASSERT_TRUE(ownerConnection && readerConnection);
    auto owner = WlrDataControlClipboard::create(ownerConnection);
    auto clipboard = WlrDataControlClipboard::create(readerConnection);
    ASSERT_TRUE(owner && clipboard);

    // Another program's clipboard: text, markup and an image larger than a pipe's buffer.
    const QByteArray image = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + QByteArray(300000, '\x07');
    Clipboard::Snapshot before;
    before.items.append({{QStringLiteral("text/plain;charset=utf-8"), QByteArray("before")},
        {QStringLiteral("text/html"), QByteArray("<b>before</b>")}, {QStringLiteral("image/png"), image}});
    // owner first takes the selection with setText, then restore offers the three formats of
    // `before`.
    owner->setText(QStringLiteral("scratch"), Clipboard::Purpose::copy);
    owner->restore(before);
    // The offer reaches the reader asynchronously, so the test polls until all three formats are
    // listed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->formats().size() == 3; }, 5000))
        << clipboard->formats().join(' ').toStdString();

    // The snapshot must hold every format's bytes, including the 300000-byte image that cannot fit
    // in one pipe buffer.
    const Clipboard::Snapshot snapshot = runTask(clipboard->takeSnapshot());
    EXPECT_EQ(snapshot.items, before.items);

    // wl-paste must read this text from our own source while the event loop runs.
    clipboard->setText(QStringLiteral("ሰላም transcript"), Clipboard::Purpose::paste);
    EXPECT_EQ(clipboard->text(), QStringLiteral("ሰላም transcript"));
    EXPECT_EQ(QString::fromUtf8(wlPaste({QStringLiteral("--no-newline")})), QStringLiteral("ሰላም transcript"));
    // Clipboard managers are told to keep it out of their history.
    EXPECT_TRUE(wlPaste({QStringLiteral("--list-types")}).contains("x-kde-passwordManagerHint"));

    // Puts the earlier snapshot back, checked format by format through wl-paste.
    clipboard->restore(snapshot);
    EXPECT_EQ(wlPaste({QStringLiteral("--no-newline"), QStringLiteral("--type"), QStringLiteral("text/html")}),
        "<b>before</b>");
    EXPECT_TRUE(wlPaste({QStringLiteral("--type"), QStringLiteral("image/png")}) == image);

    // The user copies something while a paste is under way: the restore leaves it alone.
    clipboard->setText(QStringLiteral("second transcript"), Clipboard::Purpose::paste);
    userCopy.setProcessEnvironment(environment());
    // wl-copy --foreground keeps running to serve its copy, so it stays in userCopy until TearDown
    // stops it.
    userCopy.start(QStringLiteral("wl-copy"), {QStringLiteral("--foreground"), QStringLiteral("user copy")});
    // clipboard->text() turning empty marks the newer copy taking over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->text().isEmpty(); }, 5000));
    // This restore comes after the newer copy and must leave it in place.
    clipboard->restore(snapshot);
    QTest::qWait(200);
    EXPECT_EQ(wlPaste({QStringLiteral("--no-newline")}), "user copy");
}

TEST_F(WlrOnSway, ChordPastesIntoTheActiveNativeLineEditUnderAnEthiopicLayoutButNeverIntoOurOwnWindow)
{
    auto connection = connect();
    ASSERT_TRUE(connection);
    std::unique_ptr<WlrToplevelTracker> tracker = WlrToplevelTracker::create(connection);
    auto clipboard = WlrDataControlClipboard::create(connection);
    ASSERT_TRUE(tracker && clipboard);
    auto paster = WlrVirtualKeyboardPaster::create(connection, *clipboard, tracker.get());
    ASSERT_TRUE(paster);
    EXPECT_TRUE(paster->isAllowed());

    const QString typed = TestHome::path() + QStringLiteral("/typed.txt");
    QProcessEnvironment native = environment();
    // QT_QPA_PLATFORM=wayland makes the line edit a native Wayland client, so the tracker sees it
    // under its app id.
    native.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    lineEdit.setProcessEnvironment(native);
    lineEdit.setProcessChannelMode(QProcess::MergedChannels);
    lineEdit.start(TestHome::binaryPath(QStringLiteral("tests/mvx-test-lineedit")), {typed});
    // Allows up to 20 s for the window to appear and be reported frontmost.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto front = tracker->frontmostApplication();
            return front && front->bundleIdentifier == QStringLiteral("mvx-test-lineedit");
        },
        20000))
        << lineEdit.readAll().constData();
    const RunningApplication front = *tracker->frontmostApplication();
    EXPECT_TRUE(paster->isActive(front));
    EXPECT_FALSE(paster->hasTerminated(front));

    // A target that is not the active window gets nothing.
    RunningApplication elsewhere = front;
    // A window id that differs from the active one; sendPasteChord must refuse it and return
    // false.
    elsewhere.windowIdentifier += 1000;
    clipboard->setText(QStringLiteral("not for here"), Clipboard::Purpose::paste);
    EXPECT_FALSE(runTask(paster->sendPasteChord(elsewhere)));

    // The user types with the Ethiopic layout just before the paste.
    EthiopicKeyboard user(*connection);
    ASSERT_TRUE(user.isValid());
    user.typeV();
    // ሸ shows the client now holds the Ethiopic keymap, so the following paste must still type its
    // chord correctly.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileText(typed) == QStringLiteral("ሸ"); }, 5000))
        << fileText(typed).toStdString();

    clipboard->setText(QStringLiteral("ሰላም, hello"), Clipboard::Purpose::paste);
    EXPECT_TRUE(runTask(paster->sendPasteChord(front)));
    // The expected text is ሸ followed by the pasted string, so the paste was appended and typed as
    // the right keys.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileText(typed) == QStringLiteral("ሸሰላም, hello"); }, 5000))
        << fileText(typed).toStdString();

    // Our own window in front: nothing is sent, the text waits on the clipboard.
    tracker->addOwnAppId(QStringLiteral("mvx-test-lineedit"));
    clipboard->setText(QStringLiteral(" again"), Clipboard::Purpose::paste);
    EXPECT_FALSE(runTask(paster->sendPasteChord(std::nullopt)));
    // Waits 300 ms so that a wrongly sent chord would have reached the file.
    QTest::qWait(300);
    EXPECT_EQ(fileText(typed), QStringLiteral("ሸሰላም, hello"));

    lineEdit.terminate();
    ASSERT_TRUE(lineEdit.waitForFinished(5000));
    // Once the line edit exits, hasTerminated must turn true for the recorded front.
    EXPECT_TRUE(QTest::qWaitFor([&] { return paster->hasTerminated(front); }, 5000));
}

TEST_F(WlrOnSway, TheWaylandPlatformUsesTheWlrootsClientsWhereTheCompositorOffersThemAndSaysWhy)
{
    struct Case {
        QString display;
        bool wlroots;
        const char* fact;
    };
    // The live sway display must yield the wlroots clients. A path with no compositor must fall
    // back to NullPaster and QtClipboard, and each case must log the stated fact.
    const Case cases[] = {
        {sway->waylandDisplay(), true, "typing: wlr virtual keyboard"},
        {TestHome::path() + QStringLiteral("/no-compositor"), false, "wayland: no connection of our own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display.toStdString());
        const auto platform
            = PlatformLoader::loadWayland({QStringLiteral("wayland"), c.display, QStringLiteral("wayland"), QString()});
        ASSERT_TRUE(platform);
        EXPECT_EQ(platform->name, QStringLiteral("wayland"));
        EXPECT_TRUE(platform->facts.join('\n').contains(QLatin1String(c.fact)))
            << platform->facts.join('\n').toStdString();
        // dynamic_cast checks each component's concrete type against the case.
        EXPECT_EQ(dynamic_cast<WlrVirtualKeyboardPaster*>(platform->paster.get()) != nullptr, c.wlroots);
        EXPECT_EQ(dynamic_cast<WlrDataControlClipboard*>(platform->clipboard.get()) != nullptr, c.wlroots);
        EXPECT_EQ(dynamic_cast<WlrToplevelTracker*>(platform->windowTracker.get()) != nullptr, c.wlroots);
        if (!c.wlroots) {
            EXPECT_NE(dynamic_cast<NullPaster*>(platform->paster.get()), nullptr);
            EXPECT_NE(dynamic_cast<QtClipboard*>(platform->clipboard.get()), nullptr);
        }
    }
}

TEST_F(WlrOnSway, WhenTheCompositorGoesAwayNothingIsSentAndNothingBreaks)
{
    // A separate session, so stopping it leaves the shared compositor running for the other tests.
    SwayTestSession ending;
    const QString failure = ending.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    auto connection = WaylandConnection::open(ending.waylandDisplay());
    ASSERT_TRUE(connection);
    auto tracker = WlrToplevelTracker::create(connection);
    auto clipboard = WlrDataControlClipboard::create(connection);
    ASSERT_TRUE(tracker && clipboard);
    auto paster = WlrVirtualKeyboardPaster::create(connection, *clipboard, tracker.get());
    ASSERT_TRUE(paster);
    bool lost = false;
    // lost is set from the connection's signal, and the wait below polls it while the event loop
    // handles the broken socket.
    QObject::connect(connection.get(), &WaylandConnection::lost, [&] { lost = true; });

    ending.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost; }, 5000));
    EXPECT_FALSE(connection->isAlive());
    // After the loss the paster reports not allowed, and sending returns false.
    EXPECT_FALSE(paster->isAllowed());
    clipboard->setText(QStringLiteral("nowhere"), Clipboard::Purpose::paste);
    EXPECT_FALSE(runTask(paster->sendPasteChord(std::nullopt)));
    // A snapshot on the dead connection comes back at once instead of waiting on an owner.
    const Clipboard::Snapshot snapshot = runTask(clipboard->takeSnapshot());
    // Either nothing comes back, or only the text just set locally.
    EXPECT_TRUE(snapshot.items.isEmpty() || snapshot.items.first().first().second == "nowhere");
}
