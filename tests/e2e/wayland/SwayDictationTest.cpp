// A dictation on a wlroots desktop: the real program on a headless sway (XWayland for its
// windows, an Ethiopic keyboard layout on the seat), its microphone a private PulseAudio source
// playing an espeak-ng sentence, started and stopped with `meravox --toggle` as a sway key
// binding runs it, and the words read back from a native Wayland line edit.
#include "EnglishTestSupport.h"
#include "ExternalTool.h"
#include "PulseServer.h"
#include "TestHome.h"
#include "kit/store/SharedStore.h"
#include "platform/SwayTestSession.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The sway tree node with keyboard focus, or the first one whose name matches.
QJsonObject findNode(const QJsonObject& node, const std::function<bool(const QJsonObject&)>& matches)
{
    if (matches(node))
        return node;
    for (const char* children : {"nodes", "floating_nodes"})
        for (const auto& child : node.value(QLatin1String(children)).toArray())
            if (QJsonObject found = findNode(child.toObject(), matches); !found.isEmpty())
                return found;
    return {};
}

class SwayDictation : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_TOOLS(SwayTestSession::missingTools());
        REQUIRE_TEST_TOOLS(
            missingTools({QStringLiteral("wl-copy"), QStringLiteral("wl-paste"), QStringLiteral("pulseaudio"),
                QStringLiteral("pactl"), QStringLiteral("xdotool"), QStringLiteral("xwininfo")}));
        const QString failure = sway.start({QStringLiteral("input * xkb_layout et")});
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        const QString pulseFailure = pulse.start();
        ASSERT_TRUE(pulseFailure.isEmpty()) << pulseFailure.toStdString();
    }

    void TearDown() override
    {
        for (QProcess* process : {&program, &lineEdit, &clipboardBefore}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        sway.stop();
    }

    bool logged(const char* text, int timeoutMs = 20000)
    {
        return QTest::qWaitFor(
                   [&] {
                       log += program.readAll();
                       return log.contains(text) || program.state() == QProcess::NotRunning;
                   },
                   timeoutMs)
            && log.contains(text);
    }

    QJsonObject tree() const
    {
        return QJsonDocument::fromJson(sway.swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}).toUtf8())
            .object();
    }

    QString focusedAppId() const
    {
        const QJsonObject node = findNode(tree(), [](const QJsonObject& n) { return n.value("focused").toBool(); });
        return node.value("app_id").toString();
    }

    QByteArray clipboard() const
    {
        const ToolRun run = runTool(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")}, options());
        return run.exitCode == 0 ? run.out : QByteArray();
    }

    ToolOptions options() const
    {
        ToolOptions options;
        options.environment = environment;
        options.timeoutMs = 10000;
        return options;
    }

    // The pill: an override-redirect X window through XWayland, mapped.
    bool pillShown() const
    {
        const ToolRun search = runTool(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QStringLiteral("^Meravox$")},
            options());
        for (const QByteArray& id : search.out.split('\n')) {
            if (id.trimmed().isEmpty())
                continue;
            const ToolRun info = runTool(
                QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::fromLatin1(id.trimmed())}, options());
            if (info.out.contains("Override Redirect State: yes") && info.out.contains("IsViewable"))
                return true;
        }
        return false;
    }

    SwayTestSession sway;
    PulseServer pulse;
    QProcessEnvironment environment;
    QProcess program;
    QProcess lineEdit;
    QProcess clipboardBefore;
    QByteArray log;
};

} // namespace

TEST_F(SwayDictation, ToggledTwiceTheSpokenEnglishLandsInANativeLineEditAndTheClipboardComesBackUnlessMeravoxIsInFront)
{
    const QString microphone = pulse.addSpeakersAndMicrophone();
    ASSERT_TRUE(microphone.isEmpty()) << microphone.toStdString();
    const QString speech = TestHome::path() + QStringLiteral("/speech.wav");
    ASSERT_TRUE(espeakSpeech(speech, QStringLiteral("Please call me tomorrow morning at the office")));

    // English on this computer only, no auto-copy, a returning user, and a backend nobody serves.
    auto& store = SharedStore::store();
    store.setString(SharedStore::Key::languageMode.key(), QStringLiteral("en"));
    store.setBool(SharedStore::Key::autoCopy.key(), false);
    store.setString(SharedStore::Key::uiLanguage.key(), QStringLiteral("en"));
    store.setString(SharedStore::Key::backendURL.key(), QStringLiteral("http://127.0.0.1:9"));
    store.setBool(SharedStore::Key::onboardingComplete.key(), true);

    // A session bus nobody listens on: no tray, no keyring, no portal.
    environment = sway.clientEnvironment(QStringLiteral("unix:path=") + TestHome::path() + QStringLiteral("/no-bus"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(TestHome::binaryPath(QStringLiteral("bin/meravox")));
    ASSERT_TRUE(logged("Meravox: desktop platform wayland")) << log.constData();
    ASSERT_TRUE(logged("typing: wlr virtual keyboard")) << log.constData();
    ASSERT_TRUE(logged("clipboard: wlr data-control")) << log.constData();
    // Without a tray the main window opens at launch (through XWayland); the line edit comes
    // after it so that it has the focus.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !findNode(tree(), [](const QJsonObject& n) {
                return n.value("name").toString() == "Meravox";
            }).isEmpty();
        },
        20000))
        << log.constData();

    const QString typed = TestHome::path() + QStringLiteral("/typed.txt");
    const QString focusLog = TestHome::path() + QStringLiteral("/focus.txt");
    QProcessEnvironment native = environment;
    native.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    lineEdit.setProcessEnvironment(native);
    lineEdit.start(TestHome::binaryPath(QStringLiteral("tests/mvx-test-lineedit")), {typed, focusLog});
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusedAppId() == "mvx-test-lineedit"; }, 20000))
        << focusedAppId().toStdString();

    // The user's clipboard, held by another program (wl-copy serves it until replaced).
    clipboardBefore.setProcessEnvironment(environment);
    clipboardBefore.start(
        QStringLiteral("wl-copy"), {QStringLiteral("--foreground"), QStringLiteral("clipboard before")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard() == "clipboard before"; }, 10000));
    QFile::remove(focusLog);

    const QString meravox = TestHome::binaryPath(QStringLiteral("bin/meravox"));
    ASSERT_EQ(runTool(meravox, {QStringLiteral("--toggle")}, options()).exitCode, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulse.hasRecordingStream(); }, 20000)) << log.constData();
    QTest::qWait(300);
    ASSERT_TRUE(pulse.play(QStringLiteral("speakers"), speech));
    // The pill is up meanwhile: an override-redirect X window that must not take the focus.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pillShown(); }, 5000));
    EXPECT_EQ(fileText(focusLog), QString()) << "the line edit lost the keyboard focus while recording";
    EXPECT_EQ(focusedAppId(), QStringLiteral("mvx-test-lineedit"));
    QTest::qWait(400);
    ASSERT_EQ(runTool(meravox, {QStringLiteral("--toggle")}, options()).exitCode, 0);

    // The first run may prepare the on-device model before it transcribes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileText(typed).isEmpty(); }, 120000)) << log.constData();
    const QStringList heard = EnglishTestSupport::words(fileText(typed));
    RecordProperty("typed", fileText(typed).toStdString());
    int shared = 0;
    for (const QString& word :
        EnglishTestSupport::words(QStringLiteral("Please call me tomorrow morning at the office")))
        shared += heard.contains(word) ? 1 : 0;
    EXPECT_GE(shared, 5) << fileText(typed).toStdString();
    // Latin letters only: nothing typed through the Ethiopic layout.
    EXPECT_FALSE(fileText(typed).contains(QRegularExpression(QStringLiteral("[\\x{1200}-\\x{139F}]"))));

    EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard() == "clipboard before"; }, 10000)) << clipboard().constData();
    EXPECT_EQ(fileText(focusLog), QString());

    // Meravox's own window in front when the transcript is ready: Wayland lets no program bring
    // another forward, so the text is left on the clipboard and nothing is typed anywhere.
    const QString before = fileText(typed);
    bool ok = false;
    sway.swaymsg({QStringLiteral("[class=\"meravox\"] focus")}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusedAppId().isEmpty(); }, 5000)) << focusedAppId().toStdString();
    ASSERT_EQ(runTool(meravox, {QStringLiteral("--toggle")}, options()).exitCode, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulse.hasRecordingStream(); }, 20000)) << log.constData();
    QTest::qWait(300);
    ASSERT_TRUE(pulse.play(QStringLiteral("speakers"), speech));
    QTest::qWait(400);
    ASSERT_EQ(runTool(meravox, {QStringLiteral("--toggle")}, options()).exitCode, 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return EnglishTestSupport::words(QString::fromUtf8(clipboard())).contains("tomorrow"); }, 60000))
        << clipboard().constData();
    EXPECT_EQ(fileText(typed), before);
    EXPECT_EQ(program.state(), QProcess::Running) << log.constData();
}
