// A dictation as a user makes one: the real program running on a private X server with Openbox,
// its microphone a private PulseAudio source playing an espeak-ng sentence, the shortcut pressed
// twice with xdotool, and the words read back from another application's line edit.
#include "EnglishTestSupport.h"
#include "ExternalTool.h"
#include "PulseServer.h"
#include "TestHome.h"
#include "kit/store/SharedStore.h"
#include "platform/X11TestDisplay.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

static const bool displayStarted = X11TestDisplay::start();

namespace {

bool eventually(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

QByteArray readClipboard()
{
    const ToolRun result = runTool(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("UTF8_STRING"),
            QStringLiteral("-o")});
    return result.exitCode == 0 ? result.out : QByteArray();
}

QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class DictationEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_TOOLS(X11TestDisplay::missingTools());
        ASSERT_TRUE(X11TestDisplay::isRunning()) << X11TestDisplay::unavailableReason().toStdString();
        REQUIRE_TEST_TOOLS(missingTools({QStringLiteral("pulseaudio"), QStringLiteral("pactl")}));
        const QString failure = pulse.start();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }

    void TearDown() override
    {
        for (QProcess* process : {&program, &lineEdit}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    bool logged(const char* text, int timeoutMs = 20000)
    {
        return eventually(
                   [&] {
                       log += program.readAll();
                       return log.contains(text) || program.state() == QProcess::NotRunning;
                   },
                   timeoutMs)
            && log.contains(text);
    }

    // Everything the program printed so far.
    const char* output()
    {
        log += program.readAll();
        return log.constData();
    }

    PulseServer pulse;
    QProcess program;
    QProcess lineEdit;
    QByteArray log;
};

} // namespace

TEST_F(DictationEndToEnd, SpokenEnglishLandsInTheFocusedLineEditAndTheClipboardComesBack)
{
    // The microphone: a virtual source on the monitor of a sink the test plays into.
    const QString microphone = pulse.addSpeakersAndMicrophone();
    ASSERT_TRUE(microphone.isEmpty()) << microphone.toStdString();

    const QString speech = TestHome::path() + QStringLiteral("/speech.wav");
    ASSERT_TRUE(espeakSpeech(speech, QStringLiteral("Please call me tomorrow morning at the office")));

    // English on this computer only; no auto-copy, so the clipboard must end as it began. The
    // backend is a closed port: nothing here needs it, and nothing may reach the internet.
    auto& store = SharedStore::store();
    store.setString(SharedStore::Key::languageMode.key(), QStringLiteral("en"));
    store.setBool(SharedStore::Key::autoCopy.key(), false);
    store.setString(SharedStore::Key::uiLanguage.key(), QStringLiteral("en"));
    store.setString(SharedStore::Key::backendURL.key(), QStringLiteral("http://127.0.0.1:9"));
    // A returning user: the setup window of a first launch would take the focus.
    store.setBool(SharedStore::Key::onboardingComplete.key(), true);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    // A session bus nobody listens on: the sign-in keyring stays out of reach.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        QStringLiteral("unix:path=") + TestHome::path() + QStringLiteral("/no-bus"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(TestHome::binaryPath(QStringLiteral("bin/meravox")));
    ASSERT_TRUE(logged("Meravox: global shortcut \"Ctrl+Alt+Space\"")) << log.constData();
    // With no system tray Meravox opens its main window at launch: the line edit must come after
    // it, or the window could take the focus from it.
    ASSERT_TRUE(eventually(
        [] {
            return runTool(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                           QStringLiteral("^Meravox$")})
                       .exitCode
                == 0;
        },
        20000))
        << log.constData();

    const QString typed = TestHome::path() + QStringLiteral("/typed.txt");
    lineEdit.start(TestHome::binaryPath(QStringLiteral("tests/mvx-test-lineedit")), {typed});
    ASSERT_TRUE(eventually(
        [] {
            return runTool(
                       QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
                       .out.trimmed()
                == "Line edit";
        },
        20000));

    // xclip serves the clipboard from the background until another client takes it; that half
    // takes the selection only after the command has returned.
    ToolOptions clipboardBefore;
    clipboardBefore.input = "clipboard before";
    ASSERT_EQ(runTool(QStringLiteral("xclip"),
                  {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                      QStringLiteral("UTF8_STRING"), QStringLiteral("-i")},
                  clipboardBefore)
                  .exitCode,
        0);
    ASSERT_TRUE(eventually([] { return readClipboard() == "clipboard before"; }, 10000));

    ASSERT_EQ(
        runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+space")}).exitCode, 0);
    ASSERT_TRUE(eventually([&] { return pulse.hasRecordingStream(); }, 20000)) << output();
    // The stream opens a little before samples flow.
    QTest::qWait(300);
    ASSERT_TRUE(pulse.play(QStringLiteral("speakers"), speech));
    QTest::qWait(400);
    ASSERT_EQ(
        runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+space")}).exitCode, 0);

    // The first run may prepare the on-device model before it transcribes.
    ASSERT_TRUE(eventually([&] { return !fileText(typed).isEmpty(); }, 120000)) << output();
    const QStringList heard = EnglishTestSupport::words(fileText(typed));
    RecordProperty("typed", fileText(typed).toStdString());
    int shared = 0;
    for (const QString& word :
        EnglishTestSupport::words(QStringLiteral("Please call me tomorrow morning at the office")))
        shared += heard.contains(word) ? 1 : 0;
    EXPECT_GE(shared, 5) << fileText(typed).toStdString();
    EXPECT_TRUE(heard.contains(QStringLiteral("tomorrow"))) << fileText(typed).toStdString();

    EXPECT_TRUE(eventually([] { return readClipboard() == "clipboard before"; }, 10000)) << readClipboard().constData();
    EXPECT_EQ(program.state(), QProcess::Running) << output();
}
