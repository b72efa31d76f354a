/*
 * Exercises AudioRecorder through a fake capture engine that the test drives by hand: it pushes
 * raw frames into the handler the recorder installs, holds back frames that only arrive on stop,
 * and emits configuration changes. A factory gives the recorder a fresh fake on each start or
 * restart. It reads the scripted format and failure at that moment and tracks each engine with a
 * QPointer, so tests can see when the recorder has destroyed it. Configuration changes are handled
 * through the event loop, so tests call settle() before checking resume counts.
 */
#include "app/audio/AudioRecorder.h"

#include "CaptureSignals.h"
#include "kit/store/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using CaptureSignals::format;

namespace {

// Stands in for the sound device: the test delivers frames and reports configuration changes.
class FakeCaptureEngine : public CaptureEngine {
public:
    // An engaged failure makes every start() refuse without installing a handler, so running()
    // stays false.
    explicit FakeCaptureEngine(QAudioFormat format, std::optional<RecorderError> failure = {})
        : m_format(format)
        , m_failure(std::move(failure))
    {
    }
    QAudioFormat format() const override { return m_format; }
    Result<void, RecorderError> start(BufferHandler handler) override
    {
        if (m_failure)
            return *m_failure;
        m_handler = std::move(handler);
        return {};
    }
    // Flushing before clearing the handler matters: clearing first would silently drop the held
    // frames.
    void stop() override
    {
        // Like the device, hand over what was captured but not yet delivered.
        if (m_handler && !m_held.isEmpty())
            m_handler(m_held);
        m_held.clear();
        m_handler = nullptr;
    }
    // ASSERT_TRUE in a void function returns early on failure, so a stopped engine never calls an
    // empty handler.
    void deliver(QByteArrayView frames)
    {
        ASSERT_TRUE(m_handler) << "delivery to a stopped engine";
        m_handler(frames);
    }
    // Frames the device has captured but not yet delivered.
    void hold(QByteArray frames) { m_held = std::move(frames); }
    void change() { emit configurationChanged(); }
    // The engine counts as running exactly while a handler from a successful start() is installed.
    bool running() const { return bool(m_handler); }

private:
    QAudioFormat m_format;
    std::optional<RecorderError> m_failure;
    BufferHandler m_handler;
    QByteArray m_held;
};

// Makes fake engines in a scripted format and remembers them.
struct EngineFactory {
    // Read when each engine is made, so changing nextFormat before a change() scripts the
    // replacement device's format.
    QAudioFormat nextFormat = format(48000, 2, QAudioFormat::Int16);
    std::optional<RecorderError> nextFailure;
    // QPointer goes null once the recorder destroys the engine, which lets tests check that
    // replaced or failed engines are not kept.
    std::vector<QPointer<FakeCaptureEngine>> made;

    // The lambda captures this, so the EngineFactory must outlive the recorder; each test declares
    // it first for that reason.
    CaptureEngineFactory factory()
    {
        return [this] {
            auto engine = std::make_unique<FakeCaptureEngine>(nextFormat, nextFailure);
            made.emplace_back(engine.get());
            return engine;
        };
    }
    FakeCaptureEngine& current() { return *made.back(); }
};

// Slices frames into device-sized buffers, the last one shorter; for 48 kHz stereo Int16 a frame
// is 4 bytes, so each buffer is 4096 bytes.
void deliverInBuffers(FakeCaptureEngine& engine, const QByteArray& frames, int framesPerBuffer = 1024)
{
    const qsizetype step = qsizetype(framesPerBuffer) * engine.format().bytesPerFrame();
    for (qsizetype at = 0; at < frames.size(); at += step)
        engine.deliver(QByteArrayView(frames).sliced(at, std::min(step, frames.size() - at)));
}

// Runs queued work such as the recorder's handling of configurationChanged, which the tests only
// observe after this call.
void settle()
{
    QCoreApplication::processEvents();
}

} // namespace

// Silence, 0.000005 and 0.001 all read 0, while 0.5 and 1 both saturate at 1, so the curve clamps
// at both ends.
TEST(AudioRecorder, LevelFollowsTheLoudnessCurve)
{
    struct Case {
        float amplitude;
        float level;
    };
    // A constant-magnitude square wave has rms equal to its amplitude.
    for (const Case c :
        {Case {0, 0}, Case {0.000005f, 0}, Case {1, 1}, Case {0.5f, 1}, Case {0.01f, std::pow(18.0f / 44.0f, 0.55f)},
            Case {0.001f, 0}, Case {0.1f, std::pow(38.0f / 44.0f, 0.55f)}}) {
        // The length 341 is not a whole number of 20-sample periods, which does not matter because
        // every sample has the same magnitude.
        std::vector<float> square(341);
        for (std::size_t i = 0; i < square.size(); ++i)
            square[i] = (i % 20 < 10) ? c.amplitude : -c.amplitude;
        EXPECT_NEAR(AudioRecorder::levelOf(square), c.level, 1e-4) << "amplitude " << c.amplitude;
    }
    // A constant 0.01 gives about 0.6115, the same as (18/44)^0.55 for the 0.01 square wave, so
    // sign does not affect the level.
    EXPECT_NEAR(AudioRecorder::levelOf(std::vector<float>(100, 0.01f)), 0.6115f, 1e-3);
    // NaN input must read as silence rather than propagate into the meter.
    EXPECT_EQ(AudioRecorder::levelOf(std::vector<float>(100, NAN)), 0.0f);
}

// Speech from a 48 kHz stereo device, delivered from another thread as the sound server would,
// comes back whole at 16 kHz mono while the meters read level and spectrum.
TEST(AudioRecorder, RecordsSpeechDeliveredOnTheCaptureThread)
{
    const QString wav = CaptureSignals::speechWav();
    const QByteArray frames = CaptureSignals::rawFrames(wav, 48000, 2, QAudioFormat::Int16);
    const auto reference = CaptureSignals::reference16k(wav);

    EngineFactory engines;
    AudioRecorder recorder(engines.factory());
    // Atomics because the observers run on the capture thread while the main thread polls.
    std::atomic<long> chunked {0};
    std::atomic<int> levels {0};
    float loudest = 0;
    float loudestBand = 0;
    // The observers run on the capture thread after the shared state is stored.
    recorder.setOnChunk([&](std::span<const float> chunk) {
        chunked += long(chunk.size());
        const auto spectrum = recorder.spectrum();
        loudestBand = std::max(loudestBand, *std::max_element(spectrum.begin(), spectrum.end()));
    });
    recorder.setOnLevel([&](float level) {
        EXPECT_GE(level, 0.0f);
        EXPECT_LE(level, 1.0f);
        EXPECT_EQ(level, float(recorder.level()));
        loudest = std::max(loudest, level);
        ++levels;
    });

    ASSERT_TRUE(recorder.start().ok());
    EXPECT_TRUE(recorder.isCapturing());
    EXPECT_TRUE(recorder.startedAt().has_value());

    // The meters poll meanwhile, as the pill does on the main thread.
    std::atomic<bool> polling {false};
    std::atomic<bool> done {false};
    // The spin waits until the main thread has polled once, so delivery always overlaps at least
    // one poll.
    std::thread capture([&] {
        while (!polling) { }
        deliverInBuffers(engines.current(), frames);
        done = true;
    });
    // The do-while keeps reading the meters on this thread for the whole delivery, checking that
    // concurrent reads stay in range.
    do {
        const auto spectrum = recorder.spectrum();
        const double level = recorder.level();
        EXPECT_TRUE(spectrum[0] >= 0.0f && level >= 0.0 && level <= 1.0);
        polling = true;
    } while (!done);
    capture.join();

    const auto samples = recorder.stop();
    EXPECT_FALSE(recorder.isCapturing());
    EXPECT_FALSE(recorder.startedAt().has_value());
    // The tolerance of 4 samples allows for resampler edges at the start and end.
    EXPECT_NEAR(double(samples.size()), double(reference.size()), 4);
    EXPECT_EQ(chunked.load(), long(samples.size()));
    // Starting at 99 makes a correlation call that never writes the lag fail the check below.
    int lag = 99;
    EXPECT_GT(CaptureSignals::correlation(samples, reference, 4, &lag), 0.995);
    EXPECT_LE(std::abs(lag), 1);
    EXPECT_GT(loudest, 0.5) << "speech should move the level";
    EXPECT_GT(loudestBand, 0.15f) << "speech should move the spectrum";
    EXPECT_GT(levels.load(), 100);

    // Idle again: empty meters.
    for (float band : recorder.spectrum())
        EXPECT_EQ(band, 0.0f);
    EXPECT_EQ(recorder.level(), 0.0);
}

TEST(AudioRecorder, ChunkObserverSeesExactlyTheRecordedSamples)
{
    EngineFactory engines;
    // 44.1 kHz is not an integer multiple of 16 kHz, so chunk contents must still match the
    // returned buffer exactly.
    engines.nextFormat = format(44100, 1, QAudioFormat::Float);
    AudioRecorder recorder(engines.factory());
    std::vector<float> observed;
    float lastLevel = -1;
    recorder.setOnChunk(
        [&](std::span<const float> chunk) { observed.insert(observed.end(), chunk.begin(), chunk.end()); });
    recorder.setOnLevel([&](float level) { lastLevel = level; });
    ASSERT_TRUE(recorder.start().ok());
    deliverInBuffers(engines.current(), CaptureSignals::sineFrames(engines.nextFormat, 500, 0.3, 44100));
    // The last observer call must carry the same value the level getter exposes afterwards.
    EXPECT_NEAR(lastLevel, recorder.level(), 1e-6);
    EXPECT_GT(lastLevel, 0.8f);
    const auto samples = recorder.stop();
    EXPECT_EQ(observed, samples);
}

TEST(AudioRecorder, StopWithoutStartReturnsNothingAndRestartBeginsEmpty)
{
    EngineFactory engines;
    AudioRecorder recorder(engines.factory());
    // stop() before any start() is harmless and leaves an empty result and a zero level.
    EXPECT_TRUE(recorder.stop().empty());
    EXPECT_EQ(recorder.level(), 0.0);

    ASSERT_TRUE(recorder.start().ok());
    // 9600 frames at 48 kHz is 0.2 s, which gives 3200 samples at 16 kHz, hence the check for more
    // than 3000 below.
    deliverInBuffers(engines.current(), CaptureSignals::sineFrames(engines.nextFormat, 300, 0.5, 9600));
    engines.current().change();
    settle();
    EXPECT_EQ(recorder.resumeCount(), 1);
    EXPECT_GT(recorder.stop().size(), 3000u);

    // A new start() resets the resume count and begins an empty buffer, so samples never leak from
    // the previous recording.
    ASSERT_TRUE(recorder.start().ok());
    EXPECT_EQ(recorder.resumeCount(), 0);
    EXPECT_TRUE(recorder.stop().empty());
}

TEST(AudioRecorder, UnusableInputFailsWithNoInputDevice)
{
    // Default format, zero sample rate, zero channels and an Unknown sample format are each
    // rejected as no input device.
    for (const QAudioFormat f : {QAudioFormat(), format(0, 2, QAudioFormat::Int16),
             format(48000, 0, QAudioFormat::Int16), format(48000, 2, QAudioFormat::Unknown)}) {
        EngineFactory engines;
        engines.nextFormat = f;
        AudioRecorder recorder(engines.factory());
        const auto started = recorder.start();
        ASSERT_FALSE(started.ok());
        EXPECT_EQ(started.error().kind, RecorderError::Kind::noInputDevice);
        EXPECT_FALSE(recorder.isCapturing());
        EXPECT_FALSE(recorder.startedAt().has_value());
        // The engine was made once and then destroyed, so a rejected format leaves nothing
        // installed.
        ASSERT_EQ(engines.made.size(), 1u);
        EXPECT_TRUE(engines.made.back().isNull()) << "nothing stays installed";
    }
}

TEST(AudioRecorder, RefusedEngineFailsWithItsDescription)
{
    EngineFactory engines;
    engines.nextFailure = RecorderError::engineFailed(QStringLiteral("the input device could not be opened"));
    AudioRecorder recorder(engines.factory());
    const auto started = recorder.start();
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().kind, RecorderError::Kind::engineFailed);
    EXPECT_FALSE(recorder.isCapturing());
    EXPECT_FALSE(recorder.startedAt().has_value());

    // The language is switched globally; the engine's own text is embedded unchanged inside each
    // translated message.
    InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(started.error().description(),
        QStringLiteral("Couldn't start recording (the input device could not be opened). Try again."));
    EXPECT_EQ(RecorderError::noInputDevice().description(),
        QStringLiteral("No microphone found. Check your input device in System Settings → Sound."));
    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    EXPECT_EQ(started.error().description(),
        QStringLiteral("መቅዳት አልተጀመረም (the input device could not be opened)። እንደገና ይሞክሩ።"));
    EXPECT_EQ(RecorderError::noInputDevice().description(),
        QStringLiteral("ማይክሮፎን አልተገኘም። በስርዓት ቅንብሮች → ድምጽ ውስጥ የግቤት መሳሪያዎን ያረጋግጡ።"));
}

// Three device changes restart the engine and keep every earlier sample; the fourth ends the
// recording once, keeping everything for stop().
TEST(AudioRecorder, SurvivesThreeDeviceChangesAndStopsAtTheFourth)
{
    EngineFactory engines;
    AudioRecorder recorder(engines.factory());
    int interruptions = 0;
    recorder.setOnInterrupted([&] { ++interruptions; });
    ASSERT_TRUE(recorder.start().ok());

    // Each engine has its own format, as a newly chosen device would.
    const QAudioFormat formats[] = {format(44100, 2, QAudioFormat::Float), format(16000, 1, QAudioFormat::Int16),
        format(44100, 6, QAudioFormat::UInt8)};
    std::size_t expected = 0;
    // Passes 0 to 2 restart the engine, and pass 3 exceeds the limit of three and ends the
    // recording.
    for (int change = 0; change <= 3; ++change) {
        FakeCaptureEngine& engine = engines.current();
        // Each engine delivers one second at its own rate, which becomes 16000 samples at 16 kHz
        // whatever the device format.
        deliverInBuffers(engine, CaptureSignals::sineFrames(engine.format(), 400, 0.5, engine.format().sampleRate()));
        expected += 16000;
        if (change < 3)
            engines.nextFormat = formats[change];
        engine.change();
        settle();
        // After every change, including the fourth, the engine that reported it has been
        // destroyed.
        EXPECT_TRUE(engines.made[std::size_t(change)].isNull()) << "the replaced engine is gone";
        if (change < 3) {
            EXPECT_EQ(recorder.resumeCount(), change + 1);
            EXPECT_TRUE(recorder.isCapturing());
            EXPECT_EQ(engines.made.size(), std::size_t(change + 2));
        }
    }
    EXPECT_EQ(interruptions, 1);
    EXPECT_FALSE(recorder.isCapturing());
    // No fifth engine is made: the fourth change interrupts instead of restarting.
    EXPECT_EQ(engines.made.size(), 4u);
    EXPECT_TRUE(recorder.startedAt().has_value()) << "the session still owns an unfinished recording";

    const auto samples = recorder.stop();
    // The total expected is 64000; a tolerance of 12 allows small boundary drift at each of the
    // engines.
    EXPECT_NEAR(double(samples.size()), double(expected), 12);
    // Every second of the four engines is in the buffer: all four are loud.
    for (int second = 0; second < 4; ++second)
        EXPECT_GT(AudioRecorder::levelOf(std::span(samples).subspan(second * 16000 + 2000, 12000)), 0.8f) << second;
}

TEST(AudioRecorder, ChangeReportedByAReplacedEngineIsIgnored)
{
    EngineFactory engines;
    AudioRecorder recorder(engines.factory());
    ASSERT_TRUE(recorder.start().ok());
    // The reference stays valid only until the recorder replaces this engine; both calls below
    // happen before settle(), so it is still alive.
    FakeCaptureEngine& first = engines.current();
    // Two reports queued before the first is handled: the second comes from an engine that the
    // first already replaced.
    first.change();
    first.change();
    settle();
    EXPECT_EQ(recorder.resumeCount(), 1);
    EXPECT_EQ(engines.made.size(), 2u);
    EXPECT_TRUE(engines.current().running());
}

TEST(AudioRecorder, FailedRestartInterruptsAndKeepsTheSamples)
{
    EngineFactory engines;
    AudioRecorder recorder(engines.factory());
    int interruptions = 0;
    recorder.setOnInterrupted([&] { ++interruptions; });
    ASSERT_TRUE(recorder.start().ok());
    // 48000 frames at 48 kHz is one second, so 16000 samples must survive the failed restart.
    deliverInBuffers(engines.current(), CaptureSignals::sineFrames(engines.nextFormat, 300, 0.5, 48000));
    // The replacement engine gets a default format, which start rejects, so the restart fails.
    engines.nextFormat = QAudioFormat(); // the microphone is gone
    engines.current().change();
    settle();
    EXPECT_EQ(interruptions, 1);
    EXPECT_FALSE(recorder.isCapturing());
    EXPECT_NEAR(double(recorder.stop().size()), 16000, 4);
}

TEST(AudioRecorder, StopKeepsWhatTheDeviceHadAlreadyCaptured)
{
    EngineFactory engines;
    AudioRecorder recorder(engines.factory());
    ASSERT_TRUE(recorder.start().ok());
    const QByteArray second = CaptureSignals::sineFrames(engines.nextFormat, 300, 0.5, 48000);
    // Half is delivered normally; the rest only reaches the handler when the recorder stops the
    // engine, and both halves must add up to one second.
    deliverInBuffers(engines.current(), second.first(second.size() / 2));
    engines.current().hold(second.sliced(second.size() / 2));
    EXPECT_NEAR(double(recorder.stop().size()), 16000, 4);
}

TEST(AudioRecorder, BufferTooShortForOneOutputSampleIsDropped)
{
    EngineFactory engines;
    AudioRecorder recorder(engines.factory());
    ASSERT_TRUE(recorder.start().ok());
    // 4800 frames give the meters a known non-zero state before the tiny buffer arrives.
    deliverInBuffers(engines.current(), CaptureSignals::sineFrames(engines.nextFormat, 300, 0.5, 4800));
    const double level = recorder.level();
    const auto spectrum = recorder.spectrum();
    std::size_t chunks = 0;
    // The chunk observer can be set while capturing and takes effect for the next buffer.
    recorder.setOnChunk([&](std::span<const float>) { ++chunks; });
    // Two frames at 48 kHz are fewer than the three input frames behind each 16 kHz sample, so no
    // chunk is produced and the meters keep their values.
    engines.current().deliver(CaptureSignals::sineFrames(engines.nextFormat, 300, 0.001, 2));
    EXPECT_EQ(chunks, 0u);
    EXPECT_EQ(recorder.level(), level);
    EXPECT_EQ(recorder.spectrum(), spectrum);
}
