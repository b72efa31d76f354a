// The recorder against a real sound server: a private PulseAudio daemon whose "microphone" is a
// virtual source on the monitor of a null sink, into which the test plays an espeak-ng sentence.
// Virtual devices here run their clocks unevenly, so assertions are on content, not on length.
#include "app/audio/AudioRecorder.h"
#include "app/audio/QtCaptureEngine.h"

#include "CaptureSignals.h"
#include "ExternalTool.h"
#include "PulseServer.h"

#include <QMediaDevices>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// sink is the null sink the test plays into, and source is the remapped source on its monitor that
// Qt sees as a microphone.
struct Microphone {
    QString sink;
    QString source;
    QString sampleSpec; // rate, channels, format of the virtual source
};

class PulseCapture : public testing::Test {
protected:
    // One server serves the whole suite. failure holds the message returned by start(), and the
    // other members treat an empty message as success.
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
        // When the server started, an empty message is passed. Otherwise the reason it failed is
        // passed.
        REQUIRE_TEST_TOOLS(
            failure->isEmpty() ? QString() : QStringLiteral("no sound server could be started: ") + *failure);
    }
    void TearDown() override
    {
        // The modules are unloaded in list order. load() puts each new one at the front, so each
        // remap source is unloaded before the sink it reads from.
        if (failure->isEmpty())
            for (const QString& module : std::as_const(modules))
                server->pactl({QStringLiteral("unload-module"), module});
    }

    bool load(const QStringList& args)
    {
        bool ok = false;
        // On success, pactl's reply is kept as the module's index for unloading later.
        const QString index = server->pactl(QStringList {QStringLiteral("load-module")} + args, &ok);
        EXPECT_TRUE(ok) << "pactl load-module " << args.join(QLatin1Char(' ')).toStdString();
        if (ok)
            modules.prepend(index);
        return ok;
    }

    // A null sink and a virtual source on its monitor, made the default input.
    bool addMicrophone(const Microphone& mic, const QStringList& sourceSpec)
    {
        // The null sink always runs at 48000 Hz stereo, while sourceSpec gives the source its own
        // rate, channels and format. The source is only loaded if the sink loaded.
        return load({QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + mic.sink,
                   QStringLiteral("rate=48000"), QStringLiteral("channels=2")})
            && load(QStringList {QStringLiteral("module-remap-source"), QStringLiteral("source_name=") + mic.source,
                        QStringLiteral("master=") + mic.sink + QStringLiteral(".monitor")}
                + sourceSpec);
    }

    bool makeDefault(const QString& source)
    {
        bool ok = false;
        server->pactl({QStringLiteral("set-default-source"), source}, &ok);
        // Qt learns about the server's default asynchronously.
        return ok && QTest::qWaitFor([&] { return QtCaptureEngine::defaultInput().id() == source.toUtf8(); }, 10000);
    }

    // The pointers are static because the server lives across every test in the suite, while the
    // module list is per test.
    static inline PulseServer* server = nullptr;
    static inline QString* failure = nullptr;
    QStringList modules;
};

// Seconds of 20 ms windows that carry sound.
double voicedSeconds(const std::vector<float>& samples)
{
    // Windows are 320 samples long and don't overlap, and each one counts as 0.02 s. For example,
    // 50 windows above 0.2 give 1.0 s.
    int voiced = 0;
    for (std::size_t at = 0; at + 320 <= samples.size(); at += 320)
        voiced += AudioRecorder::levelOf(std::span(samples).subspan(at, 320)) > 0.2f;
    return voiced * 0.02;
}

} // namespace

TEST_F(PulseCapture, RecordsAWholeSentenceFromTheDefaultMicrophone)
{
    const QString wav = CaptureSignals::speechWav();
    const auto reference = CaptureSignals::reference16k(wav);
    const auto [refFirst, refLast] = CaptureSignals::speechSpan(reference);
    ASSERT_GT(refLast, refFirst);

    // A common stereo microphone, and an odd one: 8-bit, six channels, 44.1 kHz.
    const std::pair<QString, QStringList> layouts[] = {
        {QStringLiteral("stereo"),
            {QStringLiteral("rate=48000"), QStringLiteral("channels=2"), QStringLiteral("format=s16le")}},
        {QStringLiteral("odd"),
            {QStringLiteral("rate=44100"), QStringLiteral("channels=6"), QStringLiteral("format=u8")}},
    };
    for (const auto& [name, format] : layouts) {
        SCOPED_TRACE(name.toStdString());
        const Microphone mic {QStringLiteral("speakers_") + name, QStringLiteral("mic_") + name, {}};
        ASSERT_TRUE(addMicrophone(mic, format));
        ASSERT_TRUE(makeDefault(mic.source));

        AudioRecorder recorder;
        const auto started = recorder.start();
        ASSERT_TRUE(started.ok()) << started.error().description().toStdString();
        // The 300 ms pause before playing gives capture time to start running before the sentence
        // begins.
        QTest::qWait(300);
        ASSERT_TRUE(server->play(mic.sink, wav));
        QTest::qWait(400);
        const auto samples = recorder.stop();

        const auto [first, last] = CaptureSignals::speechSpan(samples);
        ASSERT_GT(last, first) << "nothing was heard in " << samples.size() << " samples";
        // Because the virtual clocks are uneven, the total length is not compared. Instead the
        // speech span and voiced time must each be within 0.3 s of the reference.
        EXPECT_NEAR((last - first) / 16000.0, (refLast - refFirst) / 16000.0, 0.3);
        EXPECT_NEAR(voicedSeconds(samples), voicedSeconds(reference), 0.3);
        // The same words: aligned at the start of speech, the waveforms match closely.
        const std::vector<float> heard(samples.begin() + first, samples.begin() + std::min<long>(last, first + 16000));
        const std::vector<float> said(
            reference.begin() + refFirst, reference.begin() + std::min<long>(refLast, refFirst + 16000));
        int lag = 0;
        // The allowed offset is ±160 samples, which is 10 ms at 16 kHz.
        EXPECT_GT(CaptureSignals::correlation(heard, said, 160, &lag), 0.8);
        EXPECT_FALSE(recorder.isCapturing());
    }
}

TEST_F(PulseCapture, SwitchingTheDefaultMicrophoneRestartsAndKeepsEarlierSamples)
{
    const QString wav = CaptureSignals::speechWav();
    const Microphone first {QStringLiteral("room_a"), QStringLiteral("mic_a"), {}};
    const Microphone second {QStringLiteral("room_b"), QStringLiteral("mic_b"), {}};
    ASSERT_TRUE(addMicrophone(first, {QStringLiteral("rate=48000"), QStringLiteral("channels=2")}));
    ASSERT_TRUE(addMicrophone(second, {QStringLiteral("rate=44100"), QStringLiteral("channels=1")}));
    ASSERT_TRUE(makeDefault(first.source));
    QTest::qWait(200); // let Qt's device list settle before the recording starts

    AudioRecorder recorder;
    int interruptions = 0;
    recorder.setOnInterrupted([&] { ++interruptions; });
    ASSERT_TRUE(recorder.start().ok());
    QTest::qWait(300);
    ASSERT_TRUE(server->play(first.sink, wav));
    QTest::qWait(300);

    ASSERT_TRUE(makeDefault(second.source));
    // The recorder must report a restart within 5 s of the default source changing. A restart here
    // must not count as an interruption.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.resumeCount() >= 1; }, 5000)) << "no restart";
    QTest::qWait(300);
    ASSERT_TRUE(server->play(second.sink, wav));
    QTest::qWait(400);
    EXPECT_TRUE(recorder.isCapturing());
    EXPECT_EQ(interruptions, 0);
    const auto samples = recorder.stop();

    // Both sentences are in the one buffer.
    const double once = voicedSeconds(CaptureSignals::reference16k(wav));
    // One sentence was played into each microphone, so the single buffer should hold about twice
    // the reference's voiced time.
    EXPECT_NEAR(voicedSeconds(samples), 2 * once, 0.5);
}

TEST_F(PulseCapture, MicrophoneThatDisappearsEndsTheRecordingAndKeepsItsSamples)
{
    const QString wav = CaptureSignals::speechWav();
    const Microphone mic {QStringLiteral("usb_speakers"), QStringLiteral("usb_mic"), {}};
    ASSERT_TRUE(addMicrophone(mic, {QStringLiteral("rate=48000"), QStringLiteral("channels=1")}));
    ASSERT_TRUE(makeDefault(mic.source));

    AudioRecorder recorder;
    int interruptions = 0;
    recorder.setOnInterrupted([&] { ++interruptions; });
    ASSERT_TRUE(recorder.start().ok());
    QTest::qWait(300);
    ASSERT_TRUE(server->play(mic.sink, wav));
    QTest::qWait(400);

    // Unplugged: the source and its sink go away, and no other input is left.
    for (const QString& module : std::as_const(modules))
        server->pactl({QStringLiteral("unload-module"), module});
    // The list is cleared because the modules have already been unloaded, so TearDown has nothing
    // left to unload.
    modules.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return interruptions > 0; }, 10000)) << "the recording never ended";
    // The extra 200 ms checks that the interruption was reported only once.
    QTest::qWait(200);
    EXPECT_EQ(interruptions, 1);
    EXPECT_FALSE(recorder.isCapturing());

    const auto samples = recorder.stop();
    EXPECT_NEAR(voicedSeconds(samples), voicedSeconds(CaptureSignals::reference16k(wav)), 0.3);
}

TEST_F(PulseCapture, NoMicrophoneAtAllFailsWithNoInputDevice)
{
    // This test relies on the earlier tests' TearDown having removed their sources, so the server
    // lists no input at all.
    ASSERT_TRUE(QTest::qWaitFor([] { return QMediaDevices::audioInputs().isEmpty(); }, 10000))
        << "the server still lists an input";
    AudioRecorder recorder;
    const auto started = recorder.start();
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().kind, RecorderError::Kind::noInputDevice);
    // A failed start leaves no start time behind.
    EXPECT_FALSE(recorder.startedAt().has_value());
}
