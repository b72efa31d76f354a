// The microphone choice against a private PulseAudio server: two virtual microphones (each the
// monitor of its own null sink), chosen in Settings, and a real recording from the chosen one.
#include "ExternalTool.h"
#include "LogCapture.h"
#include "PulseServer.h"
#include "SettingsFixture.h"
#include "TestHome.h"
#include "app/audio/AudioRecorder.h"
#include "app/audio/MicrophoneChoice.h"
#include "app/audio/QtCaptureEngine.h"
#include "app/ui/settings/MicrophoneSection.h"
#include "app/ui/settings/PermissionsSection.h"
#include "app/ui/settings/SettingsView.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SharedStore.h"

#include <QComboBox>
#include <QMediaDevices>

namespace {

// One PulseAudio server is shared by the whole suite. It is started once, and start()'s message is
// kept, with an empty message meaning it started. Static pointers keep both alive until
// TearDownTestSuite.
class MicrophoneChoiceTest : public SettingsTest {
protected:
    static void SetUpTestSuite()
    {
        server = new PulseServer;
        failure = new QString(server->start());
    }
    static void TearDownTestSuite()
    {
        delete server;
        delete failure;
    }

    void SetUp() override
    {
        SettingsTest::SetUp();
        // Each test needs sox, paplay and a running server. The second check is given an empty
        // string when the server started.
        REQUIRE_TEST_TOOLS(missingTools({QStringLiteral("sox"), QStringLiteral("paplay")}));
        REQUIRE_TEST_TOOLS(
            failure->isEmpty() ? QString() : QStringLiteral("no sound server could be started: ") + *failure);
        tone = TestHome::path() + QStringLiteral("/tone.wav");
        // sox writes a 1.2-second, 440 Hz sine at half volume as 48 kHz stereo into tone.wav in
        // the test home.
        mustRun(QStringLiteral("sox"),
            {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-c"),
                QStringLiteral("2"), tone, QStringLiteral("synth"), QStringLiteral("1.2"), QStringLiteral("sine"),
                QStringLiteral("440"), QStringLiteral("vol"), QStringLiteral("0.5")});
        makeSession();
    }
    void TearDown() override
    {
        // Modules are unloaded only when the server started. Load order is reversed because load()
        // prepends, so a remap source goes before the null sink it reads from.
        if (failure->isEmpty())
            for (const QString& module : std::as_const(modules))
                server->pactl({QStringLiteral("unload-module"), module});
        SettingsTest::TearDown();
    }

    QString load(const QStringList& args)
    {
        bool ok = false;
        // pactl load-module prints the new module's index, so the trimmed output is the handle
        // used later for unload-module.
        const QString index = server->pactl(QStringList {QStringLiteral("load-module")} + args, &ok).trimmed();
        EXPECT_TRUE(ok) << args.join(' ').toStdString();
        // Only modules that loaded are remembered, so TearDown never tries to unload a failed one.
        if (ok)
            modules.prepend(index);
        return index;
    }

    // A null sink and a virtual source on its monitor, described as `description`.
    void addMicrophone(const QString& name, const QString& description)
    {
        // Anything played into the "<name>_out" sink is heard on its monitor, which the remap
        // source below re-exposes as a microphone.
        load({QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + name + QStringLiteral("_out"),
            QStringLiteral("rate=48000"), QStringLiteral("channels=2")});
        // The description becomes the text the settings list shows for this source.
        load({QStringLiteral("module-remap-source"), QStringLiteral("source_name=") + name,
            QStringLiteral("master=") + name + QStringLiteral("_out.monitor"),
            QStringLiteral("source_properties=device.description=") + description});
    }

    // Returns -1 when no item has the text. Since index 0 is "System default", a found device is
    // always above 0.
    static int indexOf(const QComboBox& list, const QString& text)
    {
        for (int i = 0; i < list.count(); ++i)
            if (list.itemText(i) == text)
                return i;
        return -1;
    }

    // Seconds of 20 ms windows that carry sound.
    static double voicedSeconds(const std::vector<float>& samples)
    {
        int voiced = 0;
        // A 320-sample window is 20 ms, so the recording is taken to run at 16000 samples per
        // second. A trailing partial window is ignored.
        for (std::size_t at = 0; at + 320 <= samples.size(); at += 320)
            voiced += AudioRecorder::levelOf(std::span(samples).subspan(at, 320)) > 0.2f;
        // For example, if the whole 1.2-second tone is heard, 60 windows pass the 0.2 level and
        // the result is 1.2 seconds. The tests require over 0.8 for heard and under 0.1 for not
        // heard.
        return voiced * 0.02;
    }

    // Records while the tone plays into `sink`.
    std::vector<float> recordWhilePlaying(const QString& sink)
    {
        // A new recorder is made for each call, so it opens whichever input is chosen at that
        // moment.
        AudioRecorder recorder;
        const auto started = recorder.start();
        EXPECT_TRUE(started.ok()) << (started ? std::string() : started.error().description().toStdString());
        // The 300 ms before playing let capture get going. Recording stops 400 ms after play()
        // returns.
        QTest::qWait(300);
        EXPECT_TRUE(server->play(sink, tone));
        QTest::qWait(400);
        return recorder.stop();
    }

    static inline PulseServer* server = nullptr;
    static inline QString* failure = nullptr;
    QStringList modules;
    QString tone;
};

} // namespace

TEST_F(MicrophoneChoiceTest, TheSecondMicrophoneChosenInSettingsIsTheOneTheNextRecordingHears)
{
    addMicrophone(QStringLiteral("desk"), QStringLiteral("Desk_Microphone"));
    addMicrophone(QStringLiteral("headset"), QStringLiteral("Headset_Microphone"));
    server->pactl({QStringLiteral("set-default-source"), QStringLiteral("desk")});
    // A new default source reaches Qt's device list asynchronously, so the test waits until Qt
    // reports it.
    ASSERT_TRUE(QTest::qWaitFor([] { return QtCaptureEngine::defaultInput().id() == "desk"; }, 10000));

    SettingsView view(*state, nullptr);
    view.show();
    QComboBox& list = *view.microphone()->deviceList();
    // Devices appear in the list asynchronously. Index 0 is always "System default", so a found
    // device is at 1 or above.
    ASSERT_TRUE(QTest::qWaitFor([&] { return indexOf(list, QStringLiteral("Headset_Microphone")) > 0; }, 10000));
    EXPECT_EQ(list.itemText(0), QStringLiteral("System default"));
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_GT(indexOf(list, QStringLiteral("Desk_Microphone")), 0);

    // The default hears the desk.
    EXPECT_GT(voicedSeconds(recordWhilePlaying(QStringLiteral("desk_out"))), 0.8);

    const int headset = indexOf(list, QStringLiteral("Headset_Microphone"));
    list.setCurrentIndex(headset);
    // QComboBox sends activated only on user interaction, not on setCurrentIndex, so it is emitted
    // here to act as the user's choice.
    emit list.activated(headset);
    EXPECT_EQ(SharedStore::value(SharedStore::Key::microphone), QStringLiteral("headset"));
    EXPECT_EQ(view.permissions()->microphoneText(), QStringLiteral("Headset_Microphone"));

    // Now the headset is heard, and the desk, still the system's default, is not.
    EXPECT_GT(voicedSeconds(recordWhilePlaying(QStringLiteral("headset_out"))), 0.8);
    // The desk stays the system default, yet it is silent. A stored choice overrides the default.
    EXPECT_LT(voicedSeconds(recordWhilePlaying(QStringLiteral("desk_out"))), 0.1);

    // Back to the default.
    list.setCurrentIndex(0);
    emit list.activated(0);
    // Choosing "System default" removes the stored key rather than storing an empty value.
    EXPECT_FALSE(SharedStore::contains(SharedStore::Key::microphone));
    EXPECT_GT(voicedSeconds(recordWhilePlaying(QStringLiteral("desk_out"))), 0.8);
}

TEST_F(MicrophoneChoiceTest, DevicesComingAndGoingUpdateTheListAndAMissingChoiceFallsBackToTheDefault)
{
    addMicrophone(QStringLiteral("desk"), QStringLiteral("Desk_Microphone"));
    server->pactl({QStringLiteral("set-default-source"), QStringLiteral("desk")});
    SettingsView view(*state, nullptr);
    view.show();
    QComboBox& list = *view.microphone()->deviceList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return indexOf(list, QStringLiteral("Desk_Microphone")) > 0; }, 10000));
    EXPECT_EQ(indexOf(list, QStringLiteral("USB_Microphone")), -1);

    // Plugged in while the page is open.
    const qsizetype before = modules.size();
    addMicrophone(QStringLiteral("usb"), QStringLiteral("USB_Microphone"));
    // Because load() prepends, the modules added by addMicrophone are at the front. These are the
    // two modules that make up the USB microphone.
    const QStringList usbModules = modules.mid(0, modules.size() - before);
    ASSERT_TRUE(QTest::qWaitFor([&] { return indexOf(list, QStringLiteral("USB_Microphone")) > 0; }, 10000));
    const int usb = indexOf(list, QStringLiteral("USB_Microphone"));
    list.setCurrentIndex(usb);
    emit list.activated(usb);
    ASSERT_EQ(MicrophoneChoice::input().id(), QByteArray("usb"));

    // Unplugged: the choice stays (it comes back when the device does), recordings use the default.
    LogCapture log(QStringLiteral("Meravox: "));
    for (const QString& module : usbModules) {
        server->pactl({QStringLiteral("unload-module"), module});
        modules.removeAll(module);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return indexOf(list, QStringLiteral("USB_Microphone")) == -1; }, 10000));
    // The missing choice stays selected under its stored id, marked as not connected.
    EXPECT_EQ(list.currentText(), QStringLiteral("usb (not connected)"));
    EXPECT_EQ(SharedStore::value(SharedStore::Key::microphone), QStringLiteral("usb"));
    // While the chosen device is absent, the input in use falls back to the system default.
    EXPECT_EQ(MicrophoneChoice::input().id(), QByteArray("desk"));
    EXPECT_GT(voicedSeconds(recordWhilePlaying(QStringLiteral("desk_out"))), 0.8);
    // Told once, however often the device is looked for.
    EXPECT_EQ(log.lines().filter(QStringLiteral("chosen microphone")).size(), 1)
        << log.lines().join('\n').toStdString();
}
