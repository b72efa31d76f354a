// The X11 desktop services against a real X server (Xvfb) with a real window manager (Openbox),
// real terminals and a separate Qt program to paste into.
#include "ExternalTool.h"
#include "RunTask.h"
#include "TestHome.h"
#include "app/core/TranscriptDelivery.h"
#include "app/platform/x11/X11SelectionReader.h"
#include "app/shell/PlatformLoader.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SharedStore.h"
#include "platform/X11TestDisplay.h"

#include <QBuffer>
#include <QCoroProcess>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include <csignal>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

using namespace std::chrono_literals;

// Qt must connect to the private server, so it starts before the application object exists.
static const bool displayStarted = X11TestDisplay::start();

namespace {

QCoro::Task<bool> eventually(std::function<bool()> condition, std::chrono::milliseconds timeout = 10s)
{
    const QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired())
            co_return false;
        co_await QCoro::sleepFor(25ms);
    }
    co_return true;
}

struct ToolResult {
    int exitCode = -1;
    QByteArray output;
};

// Tools run without blocking the event loop: this process may own the selection they read.
QCoro::Task<ToolResult> run(QString program, QStringList arguments, QByteArray input = {})
{
    QProcess process;
    process.start(program, arguments);
    co_await qCoro(process).waitForStarted(10s);
    if (!input.isNull()) {
        process.write(input);
        process.closeWriteChannel();
    }
    co_await qCoro(process).waitForFinished(10s);
    co_return ToolResult {
        process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput()};
}

xcb_window_t selectionOwner(const char* selection)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const QByteArray name = QByteArray(selection).toUpper();
    xcb_window_t owner = XCB_NONE;
    if (auto* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr)) {
        if (auto* reply
            = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr)) {
            owner = reply->owner;
            std::free(reply);
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return owner;
}

// xclip keeps serving the selection from the background until another client takes it. Its
// background half takes the selection after the command has returned, so this waits until it has:
// a read before then would go to the previous owner.
void ownSelection(const char* selection, const char* target, const QByteArray& bytes)
{
    const xcb_window_t before = selectionOwner(selection);
    const ToolResult result = runTask(run(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QString::fromLatin1(selection), QStringLiteral("-t"),
            QString::fromLatin1(target), QStringLiteral("-i")},
        bytes));
    ASSERT_EQ(result.exitCode, 0);
    ASSERT_TRUE(runTask(eventually([&] {
        const xcb_window_t owner = selectionOwner(selection);
        return owner != XCB_NONE && owner != before;
    })));
}

// Empty when the selection has no owner or no such target.
QByteArray readSelection(const char* selection, const char* target = "UTF8_STRING")
{
    const ToolResult result = runTask(run(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QString::fromLatin1(selection), QStringLiteral("-t"),
            QString::fromLatin1(target), QStringLiteral("-o")}));
    return result.exitCode == 0 ? result.output : QByteArray();
}

void xdotool(QStringList arguments)
{
    ASSERT_EQ(runTask(run(QStringLiteral("xdotool"), arguments)).exitCode, 0) << arguments.join(' ').toStdString();
}

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray png()
{
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(qRgb(229, 72, 77));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The delivery the dictation session runs, on the real services; true when only copied.
bool deliver(Platform& platform, const QString& text, std::optional<RunningApplication> target)
{
    return runTask(TranscriptDelivery::paste(platform, text, std::move(target)));
}

// Sets the X keyboard layout for one test and puts the US layout back afterwards.
class KeyboardLayout {
public:
    explicit KeyboardLayout(const QString& layouts)
    {
        applied = runTask(run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts})).exitCode == 0;
    }
    ~KeyboardLayout() { runTask(run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")})); }
    bool applied = false;
};

class X11Desktop : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_TOOLS(X11TestDisplay::missingTools());
        ASSERT_TRUE(X11TestDisplay::isRunning()) << X11TestDisplay::unavailableReason().toStdString();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        platform = PlatformLoader::load();
        ASSERT_TRUE(platform);
        ASSERT_EQ(platform->name, QStringLiteral("x11"));
    }

    void TearDown() override
    {
        for (auto& process : processes) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    // Starts a program and waits until its window is the active one.
    std::optional<RunningApplication> launch(
        const QString& program, const QStringList& arguments, const QString& windowClass)
    {
        auto process = std::make_unique<QProcess>();
        process->start(program, arguments);
        const qint64 pid = process->processId();
        processes.push_back(std::move(process));
        std::optional<RunningApplication> found;
        const bool active = runTask(eventually(
            [&] {
                found = platform->windowTracker->frontmostApplication();
                return found && found->bundleIdentifier
                    && found->bundleIdentifier->compare(windowClass, Qt::CaseInsensitive) == 0
                    && (found->processIdentifier == 0 || found->processIdentifier == pid);
            },
            20s));
        if (!active)
            return std::nullopt;
        return found;
    }

    std::optional<RunningApplication> launchLineEdit(const QString& file)
    {
        return launch(TestHome::binaryPath(QStringLiteral("tests/mvx-test-lineedit")), {file},
            QStringLiteral("mvx-test-lineedit"));
    }

    // A terminal running `cat > file` with the line discipline out of the way, so every pasted
    // character reaches the file at once.
    std::optional<RunningApplication> launchTerminal(const QString& terminal, const QString& file)
    {
        const QString script = QStringLiteral("stty -icanon -echo; exec cat > '%1'").arg(file);
        if (terminal == QLatin1String("xterm"))
            return launch(terminal, {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"), script},
                QStringLiteral("XTerm"));
        return launch(
            terminal, {QStringLiteral("-x"), QStringLiteral("sh -c \"%1\"").arg(script)}, QStringLiteral("Sakura"));
    }

    // A window of this process, made active the way a user's click would.
    void activateOwnWindow(QWidget& window)
    {
        window.resize(300, 200);
        window.show();
        // Activation asked for before the window is mapped is sent later by Qt, and could then
        // take the focus back from the paste target.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(runTask(eventually([&] {
            const auto front = platform->windowTracker->frontmostApplication();
            return front && platform->windowTracker->isThisApplication(*front);
        })));
    }

    std::unique_ptr<Platform> platform;
    std::vector<std::unique_ptr<QProcess>> processes;
};

} // namespace

TEST_F(X11Desktop, TrackerFollowsTheActiveWindowAndItsProcess)
{
    QSignalSpy activated(platform->windowTracker.get(), &WindowTracker::applicationActivated);
    const auto lineEdit = launchLineEdit(TestHome::path() + QStringLiteral("/line.txt"));
    ASSERT_TRUE(lineEdit);
    EXPECT_EQ(lineEdit->processIdentifier, processes.back()->processId());
    EXPECT_EQ(lineEdit->bundleIdentifier, QStringLiteral("mvx-test-lineedit"));
    EXPECT_EQ(lineEdit->localizedName, QStringLiteral("Line edit"));
    EXPECT_FALSE(platform->windowTracker->isThisApplication(*lineEdit));
    EXPECT_TRUE(platform->paster->isActive(*lineEdit));
    ASSERT_TRUE(runTask(eventually([&] { return !activated.isEmpty(); })));
    EXPECT_EQ(activated.last().at(0).value<RunningApplication>(), *lineEdit);

    QWidget own;
    activateOwnWindow(own);
    EXPECT_FALSE(platform->paster->isActive(*lineEdit));
    EXPECT_FALSE(platform->paster->hasTerminated(*lineEdit));

    processes.back()->kill();
    EXPECT_TRUE(runTask(eventually([&] { return platform->paster->hasTerminated(*lineEdit); })));
}

TEST_F(X11Desktop, PasteReachesTheLineEditAfterOurOwnWindowWasActive)
{
    struct Case {
        QByteArray previousClipboard; // empty: the clipboard has no owner
        QString text;
    };
    const Case cases[] = {
        {QByteArrayLiteral("what the user copied"), QStringLiteral("Hello from Meravox ሰላም")},
        {QByteArray(), QStringLiteral("second dictation")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        if (!c.previousClipboard.isEmpty())
            ownSelection("clipboard", "UTF8_STRING", c.previousClipboard);
        else
            platform->clipboard->clear();
        const QString file = TestHome::path() + QStringLiteral("/line-%1.txt").arg(processes.size());
        const auto lineEdit = launchLineEdit(file);
        ASSERT_TRUE(lineEdit);

        // The user pressed the shortcut while one of our windows was in front.
        QWidget own;
        activateOwnWindow(own);
        EXPECT_FALSE(deliver(*platform, c.text, lineEdit));

        EXPECT_TRUE(runTask(eventually([&] { return fileText(file) == c.text.toUtf8(); })))
            << fileText(file).constData();
        const auto front = platform->windowTracker->frontmostApplication();
        EXPECT_TRUE(platform->paster->isActive(*lineEdit))
            << (front ? front->localizedName.toStdString() + " " + std::to_string(front->windowIdentifier) : "none")
            << " target " << lineEdit->windowIdentifier;
        EXPECT_EQ(readSelection("clipboard"), c.previousClipboard);
    }
}

TEST_F(X11Desktop, ABusyTargetStillPastesTheTranscriptAndTheClipboardComesBackAfterwards)
{
    // The target is stopped when the keystroke arrives and takes it up only after the usual
    // restore delay: the clipboard must still hold the transcript when it asks.
    ownSelection("clipboard", "UTF8_STRING", "what the user copied");
    const QString file = TestHome::path() + QStringLiteral("/busy.txt");
    const auto lineEdit = launchLineEdit(file);
    ASSERT_TRUE(lineEdit);
    const qint64 pid = processes.back()->processId();
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    QTimer::singleShot(TranscriptDelivery::restoreDelay * 3, [pid] { ::kill(pid_t(pid), SIGCONT); });

    EXPECT_FALSE(deliver(*platform, QStringLiteral("pasted while busy"), lineEdit));

    EXPECT_TRUE(runTask(eventually([&] { return fileText(file) == "pasted while busy"; })))
        << fileText(file).constData();
    EXPECT_EQ(readSelection("clipboard"), "what the user copied");
}

TEST_F(X11Desktop, PasteReachesSakuraWithCtrlShiftVAndTheImageComesBack)
{
    const QByteArray image = png();
    ownSelection("clipboard", "image/png", image);
    const QString file = TestHome::path() + QStringLiteral("/sakura.txt");
    const auto terminal = launchTerminal(QStringLiteral("sakura"), file);
    ASSERT_TRUE(terminal) << "sakura did not come up";

    EXPECT_FALSE(deliver(*platform, QStringLiteral("echo dictated into sakura"), terminal));

    EXPECT_TRUE(runTask(eventually([&] { return fileText(file) == "echo dictated into sakura"; })))
        << fileText(file).constData();
    EXPECT_EQ(readSelection("clipboard", "image/png"), image);
}

TEST_F(X11Desktop, PasteReachesXtermFromPrimaryAndBothSelectionsComeBack)
{
    ownSelection("clipboard", "UTF8_STRING", "clipboard before");
    ownSelection("primary", "UTF8_STRING", "primary before");
    const QString file = TestHome::path() + QStringLiteral("/xterm.txt");
    const auto terminal = launchTerminal(QStringLiteral("xterm"), file);
    ASSERT_TRUE(terminal) << "xterm did not come up";

    EXPECT_FALSE(deliver(*platform, QStringLiteral("ls -l ሰላም"), terminal));

    EXPECT_TRUE(runTask(eventually([&] { return fileText(file) == QStringLiteral("ls -l ሰላም").toUtf8(); })))
        << fileText(file).constData();
    EXPECT_EQ(readSelection("clipboard"), "clipboard before");
    EXPECT_EQ(readSelection("primary"), "primary before");
}

TEST_F(X11Desktop, PasteReachesGvimWithShiftInsert)
{
    // Ctrl+V would start a visual block. Debian's vimrc maps Shift+Insert to a paste of PRIMARY;
    // the buffer is written to a file at every change.
    REQUIRE_TEST_TOOLS(missingTools({QStringLiteral("vim.motif")}));
    ownSelection("clipboard", "UTF8_STRING", "clipboard before");
    const QString file = TestHome::path() + QStringLiteral("/gvim.txt");
    const auto editor = launch(QStringLiteral("vim.motif"),
        {QStringLiteral("-g"), QStringLiteral("-f"), QStringLiteral("-U"), QStringLiteral("NONE"), QStringLiteral("-i"),
            QStringLiteral("NONE"), QStringLiteral("-N"), QStringLiteral("--cmd"), QStringLiteral("set noswapfile"),
            QStringLiteral("-c"), QStringLiteral("autocmd TextChanged,TextChangedI * silent! write! %1").arg(file)},
        QStringLiteral("Vim"));
    ASSERT_TRUE(editor) << "gvim did not come up";

    EXPECT_FALSE(deliver(*platform, QStringLiteral("ሰላም from gvim"), editor));

    EXPECT_TRUE(runTask(eventually([&] {
        return fileText(file).trimmed() == QStringLiteral("ሰላም from gvim").toUtf8();
    }))) << fileText(file).constData();
    EXPECT_EQ(readSelection("clipboard"), "clipboard before");
}

TEST_F(X11Desktop, PasteWaitsUntilTheShortcutsModifiersAreReleased)
{
    const QString file = TestHome::path() + QStringLiteral("/held.txt");
    const auto lineEdit = launchLineEdit(file);
    ASSERT_TRUE(lineEdit);

    // Still holding Ctrl+Alt from the shortcut: Ctrl+Alt+V would not paste. The keys are pressed
    // and released from this process, so a slow tool start cannot outlast the paster's patience.
    xcb_connection_t* keyboard = xcb_connect(nullptr, nullptr);
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(keyboard);
    std::vector<xcb_keycode_t> held;
    for (xcb_keysym_t keysym : {XK_Control_L, XK_Alt_L}) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        ASSERT_TRUE(codes != nullptr);
        held.push_back(codes[0]);
        std::free(codes);
    }
    xcb_key_symbols_free(symbols);
    const auto sendKeys = [&](uint8_t type) {
        for (xcb_keycode_t code : held)
            xcb_test_fake_input(keyboard, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        // A round trip: the server has taken the keys when it answers.
        std::free(xcb_get_input_focus_reply(keyboard, xcb_get_input_focus(keyboard), nullptr));
    };
    sendKeys(XCB_KEY_PRESS);
    auto delivery = TranscriptDelivery::paste(*platform, QStringLiteral("typed after release"), lineEdit);
    runTask(QCoro::sleepFor(300ms));
    EXPECT_TRUE(fileText(file).isEmpty());
    sendKeys(XCB_KEY_RELEASE);
    xcb_disconnect(keyboard);
    EXPECT_FALSE(runTask(std::move(delivery)));
    EXPECT_TRUE(runTask(eventually([&] { return fileText(file) == "typed after release"; })))
        << fileText(file).constData();
}

TEST_F(X11Desktop, PasteWorksWithAnEthiopicLayout)
{
    // An Ethiopic layout has no key that types `v`: the chord needs a key lent for the moment.
    // With et,us the Ethiopic group is the active one, and the key labelled V types ቨ.
    REQUIRE_TEST_TOOLS(missingTools({QStringLiteral("setxkbmap")}));
    struct Case {
        const char* layouts;
        const char* program;
    };
    const Case cases[] = {
        {"et", "lineedit"},
        {"et", "xterm"},
        {"et,us", "lineedit"},
        {"et,us", "xterm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layouts) + " " + c.program);
        const QString text = QStringLiteral("ሰላም %1").arg(QString::fromLatin1(c.program));
        const QString file = TestHome::path() + QStringLiteral("/et-%1.txt").arg(processes.size());
        const auto target
            = QByteArray(c.program) == "xterm" ? launchTerminal(QStringLiteral("xterm"), file) : launchLineEdit(file);
        ASSERT_TRUE(target);
        KeyboardLayout layout(QString::fromLatin1(c.layouts));
        ASSERT_TRUE(layout.applied);

        EXPECT_FALSE(deliver(*platform, text, target));

        EXPECT_TRUE(runTask(eventually([&] { return fileText(file) == text.toUtf8(); }))) << fileText(file).constData();
    }
}

TEST_F(X11Desktop, AWindowThatGrabsTheKeyboardGetsNoKeystrokeAndTheTextStaysOnTheClipboard)
{
    const QString file = TestHome::path() + QStringLiteral("/grabbed.txt");
    const auto lineEdit = launchLineEdit(file);
    ASSERT_TRUE(lineEdit);

    // A password prompt of another program: a window of its own that holds the keyboard.
    xcb_connection_t* prompt = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(prompt), 0);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(prompt)).data;
    const xcb_window_t window = xcb_generate_id(prompt);
    const uint32_t values[] = {1, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE};
    xcb_create_window(prompt, XCB_COPY_FROM_PARENT, window, screen->root, 100, 100, 300, 80, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(prompt, window);
    auto* grab = xcb_grab_keyboard_reply(prompt,
        xcb_grab_keyboard(prompt, 0, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    ASSERT_TRUE(grab != nullptr && grab->status == XCB_GRAB_STATUS_SUCCESS);
    std::free(grab);

    EXPECT_TRUE(deliver(*platform, QStringLiteral("my secret transcript"), lineEdit));

    runTask(QCoro::sleepFor(300ms));
    std::free(xcb_get_input_focus_reply(prompt, xcb_get_input_focus(prompt), nullptr));
    int keyEvents = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(prompt)) {
        const uint8_t type = event->response_type & 0x7f;
        keyEvents += type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE ? 1 : 0;
        std::free(event);
    }
    xcb_disconnect(prompt);
    EXPECT_EQ(keyEvents, 0);
    EXPECT_TRUE(fileText(file).isEmpty());
    EXPECT_EQ(readSelection("clipboard"), "my secret transcript");
}

TEST_F(X11Desktop, ClipboardSnapshotLeavesTheEventLoopFreeAndSkipsHugeFormats)
{
    // Incompressible bytes: xclip hands them over in pieces (INCR), as large selections go.
    QByteArray image(10 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = char((i * 2654435761u) >> 13);
    ownSelection("clipboard", "image/png", image);

    // The GUI thread keeps running while the image comes over.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    const Clipboard::Snapshot snapshot = runTask(platform->clipboard->takeSnapshot());
    const int ticksDuring = ticks;
    ticker.stop();
    EXPECT_GT(ticksDuring, 0);
    ASSERT_EQ(snapshot.items.size(), 1);
    EXPECT_EQ(snapshot.items[0], (Clipboard::Snapshot::Item {{QStringLiteral("image/png"), image}}));

    // Above the limit a format is left out, whole or in pieces.
    for (qsizetype size : {qsizetype(100'000), qsizetype(2 << 20)}) {
        SCOPED_TRACE(size);
        ownSelection("clipboard", "image/png", image.left(size));
        X11SelectionReader::Limits limits;
        limits.largestFormatBytes = 50'000;
        EXPECT_TRUE(
            QtConcurrent::run([&] { return X11SelectionReader::read("CLIPBOARD", limits); }).result().isEmpty());
    }
    // Text comes back under Qt's name for it.
    ownSelection("clipboard", "UTF8_STRING", "ሰላም");
    const Clipboard::Snapshot text = runTask(platform->clipboard->takeSnapshot());
    ASSERT_EQ(text.items.size(), 1);
    EXPECT_EQ(
        text.items[0], (Clipboard::Snapshot::Item {{QStringLiteral("text/plain"), QStringLiteral("ሰላም").toUtf8()}}));
}

namespace {

// Another X client holding a key grab on the root window.
class ForeignGrab {
public:
    ForeignGrab(xcb_keysym_t keysym, uint16_t modifiers)
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_grabbed = codes != nullptr
            && xcb_request_check(m_connection,
                   xcb_grab_key_checked(
                       m_connection, 1, root, modifiers, codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC))
                == nullptr;
        std::free(codes);
        xcb_key_symbols_free(symbols);
    }
    ~ForeignGrab() { xcb_disconnect(m_connection); }
    bool grabbed() const { return m_grabbed; }

private:
    xcb_connection_t* m_connection;
    bool m_grabbed = false;
};

} // namespace

TEST_F(X11Desktop, ShortcutFiresWhateverTheLockKeys)
{
    GlobalShortcut& shortcut = *platform->globalShortcut;
    ASSERT_TRUE(shortcut.registerStoredShortcut());
    QSignalSpy activated(&shortcut, &GlobalShortcut::activated);
    for (const char* lock : {"", "Num_Lock", "Caps_Lock"}) {
        SCOPED_TRACE(lock);
        if (*lock != '\0')
            xdotool({QStringLiteral("key"), QString::fromLatin1(lock)});
        const qsizetype before = activated.size();
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+space")});
        EXPECT_TRUE(runTask(eventually([&] { return activated.size() == before + 1; })));
        if (*lock != '\0')
            xdotool({QStringLiteral("key"), QString::fromLatin1(lock)});
    }
}

TEST_F(X11Desktop, ShortcutHeldByAnotherClientIsRefusedAndTheOldOneKeepsWorking)
{
    GlobalShortcut& shortcut = *platform->globalShortcut;
    ASSERT_TRUE(shortcut.registerStoredShortcut());
    QSignalSpy activated(&shortcut, &GlobalShortcut::activated);

    // Another X client holds the keys (as a window manager holds its own bindings; Openbox's
    // Alt+Space comes and goes while it starts, so a client of our own stands in for it).
    SharedStore::store().setString(SharedStore::Key::uiLanguage.key(), QStringLiteral("en"));
    InterfaceLanguage::instance().refresh();
    const QKeySequence other(Qt::ControlModifier | Qt::AltModifier | Qt::Key_M);
    {
        ForeignGrab holder(XK_m, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        ASSERT_TRUE(holder.grabbed());
        const auto refused = shortcut.changeShortcut(other);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, ShortcutError::Kind::taken);
        EXPECT_EQ(refused.error().description(),
            QStringLiteral("Another application already uses this shortcut. Choose a different one."));
    }
    EXPECT_EQ(shortcut.shortcut(), GlobalShortcut::defaultShortcut());
    EXPECT_FALSE(SharedStore::store().contains(SharedStore::Key::shortcut.key()));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+space")});
    ASSERT_TRUE(runTask(eventually([&] { return activated.size() == 1; })));

    // Once the other client is gone the change takes effect at once, and the old keys are free.
    ASSERT_TRUE(shortcut.changeShortcut(other));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+space")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+m")});
    ASSERT_TRUE(runTask(eventually([&] { return activated.size() >= 2; })));
    runTask(QCoro::sleepFor(100ms));
    EXPECT_EQ(activated.size(), 2);
    EXPECT_EQ(SharedStore::store().stringValue(SharedStore::Key::shortcut.key()), QStringLiteral("Ctrl+Alt+M"));
}

TEST_F(X11Desktop, WindowWithoutPidIsTracedToItsProcessByTheServer)
{
    // A bare X client sets neither _NET_WM_PID nor a name; only WM_CLASS.
    xcb_connection_t* bare = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(bare), 0);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(bare)).data;
    const xcb_window_t window = xcb_generate_id(bare);
    xcb_create_window(bare, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const char wmClass[] = "bare\0BareClient";
    xcb_change_property(
        bare, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof(wmClass), wmClass);
    xcb_map_window(bare, window);
    xcb_flush(bare);

    RunningApplication target;
    target.windowIdentifier = window;
    std::optional<RunningApplication> front;
    const bool active = runTask(eventually([&] {
        platform->paster->activate(target);
        front = platform->windowTracker->frontmostApplication();
        return front && front->windowIdentifier == window;
    }));
    xcb_disconnect(bare);
    ASSERT_TRUE(active);
    EXPECT_EQ(front->bundleIdentifier, QStringLiteral("BareClient"));
    EXPECT_EQ(front->processIdentifier, QCoreApplication::applicationPid());
    EXPECT_TRUE(platform->windowTracker->isThisApplication(*front));
}

TEST_F(X11Desktop, ShortcutReachesTheRunningProgram)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(TestHome::binaryPath(QStringLiteral("bin/meravox")));
    QByteArray log;
    const auto logged = [&](const char* text) {
        return runTask(eventually(
                   [&] {
                       log += program.readAll();
                       return log.contains(text) || program.state() == QProcess::NotRunning;
                   },
                   20s))
            && log.contains(text);
    };
    ASSERT_TRUE(logged("Meravox: global shortcut \"Ctrl+Alt+Space\"")) << log.constData();
    EXPECT_TRUE(log.contains("platform \"x11\""));

    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+space")});
    EXPECT_TRUE(logged("Meravox: toggle requested")) << log.constData();
    program.terminate();
    program.waitForFinished(5000);
}
