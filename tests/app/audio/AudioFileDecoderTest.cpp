/*
 * Tests AudioFileDecoder with googletest on files made by sox, opusenc, ffmpeg and espeak-ng, and
 * on Ogg Opus streams built by hand with OggOpusWriter. Generated fixtures are cached in a build
 * folder, while per-test files go to a temporary folder shared by the suite. The cases check 16
 * kHz sample counts, tone frequency and level, durations, that FFmpeg loads only when needed,
 * error kinds and file names, length limits, deadlines and survival of damaged input.
 */
#include "app/audio/AudioFileDecoder.h"
#include "AudioTestSignals.h"
#include "ExternalTool.h"
#include "RunTask.h"
#include "app/audio/ffmpeg/FfmpegModule.h"
#include "kit/audio/OggOpusReader.h"
#include "kit/audio/OggOpusWriter.h"
#include "kit/audio/OpusEncoder.h"
#include "kit/audio/WavEncoder.h"
#include "kit/store/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = DecodeError::Kind;

// Rounds per source file in DamagedFilesNeverCrash; each round writes one damaged copy, decodes it
// and removes it.
constexpr int damageRounds = 30;

// Fixtures are made by the standard tools on first use and kept in the build tree, because
// every test runs in its own process. Each is written under a temporary name and renamed, so
// tests running side by side never see half a file.
class AudioFileDecoderTest : public testing::Test {
protected:
    // One temporary folder for the whole suite: write and path put files there, and it is deleted
    // at teardown.
    static void SetUpTestSuite() { dir = std::make_unique<QTemporaryDir>(); }
    static void TearDownTestSuite() { dir.reset(); }

    // The temporary name carries the process id so that parallel test processes never write the
    // same file. The old target is removed first because QFile::rename will not overwrite an
    // existing file.
    static QString fixture(const QString& name)
    {
        const QString root = QStringLiteral(MERAVOX_AUDIO_FIXTURES);
        QDir().mkpath(root);
        const QString target = root + u'/' + name;
        if (QFileInfo::exists(target))
            return target;
        const QString temporary = root + QStringLiteral("/tmp-%1-").arg(QCoreApplication::applicationPid()) + name;
        make(name, temporary);
        QFile::remove(target);
        EXPECT_TRUE(QFile::rename(temporary, target)) << name.toStdString();
        return target;
    }

    // Derived recipes call fixture for their source, so for instance tone.opus first makes or
    // reuses tone.wav.
    static void make(const QString& name, const QString& out)
    {
        const auto q = [](const char* s) { return QString::fromLatin1(s); };
        if (name == q("surround.wav")) {
            // Three channels of the same tone: a surround (multistream) Ogg Opus file once encoded.
            mustRun(q("sox"),
                {q("-n"), q("-r"), q("48000"), q("-c"), q("3"), q("-b"), q("16"), q("-t"), q("wav"), out, q("synth"),
                    q("5"), q("sine"), q("440"), q("vol"), q("0.5")});
        } else if (name == q("surround.opus")) {
            mustRun(q("opusenc"), {q("--quiet"), fixture(q("surround.wav")), out});
        } else if (name == q("tone.wav")) {
            // Five seconds of 440 Hz, stereo at 44.1 kHz: every path must downmix and resample.
            mustRun(q("sox"),
                {q("-n"), q("-r"), q("44100"), q("-c"), q("2"), q("-b"), q("16"), q("-t"), q("wav"), out, q("synth"),
                    q("5"), q("sine"), q("440"), q("vol"), q("0.5")});
        } else if (name == q("tone.opus")) {
            mustRun(q("opusenc"), {q("--quiet"), fixture(q("tone.wav")), out});
        } else if (name == q("tone-vorbis.ogg") || name == q("tone-flac.oga") || name == q("tone-speex.ogg")) {
            // What most tools write for .ogg: the first stream is not Opus, so FFmpeg must read it.
            const QString codec = name.contains(q("vorbis")) ? q("libvorbis")
                : name.contains(q("flac"))                   ? q("flac")
                                                             : q("libspeex");
            // These Ogg codecs are written at 16 kHz, so these files need no resampling but the
            // stereo downmix still applies.
            ffmpeg({q("-i"), fixture(q("tone.wav")), q("-ar"), q("16000"), q("-c:a"), codec, q("-f"), q("ogg"), out});
        } else if (name.startsWith(q("tone"))) {
            // Example: "tone-ffmpeg.ogg" ends in none of .mp3, .m4a or .flac, so it gets libopus,
            // and its format is the last dot-section, "ogg"; .m4a uses the ipod muxer.
            const QString codec = name.endsWith(q(".mp3")) ? q("libmp3lame")
                : name.endsWith(q(".m4a"))                 ? q("aac")
                : name.endsWith(q(".flac"))                ? q("flac")
                                                           : q("libopus");
            const QString format = name.endsWith(q(".m4a")) ? q("ipod") : name.section(u'.', -1);
            ffmpeg({q("-i"), fixture(q("tone.wav")), q("-c:a"), codec, q("-f"), format == q("ogg") ? q("ogg") : format,
                out});
        } else if (name == q("speech.wav")) {
            mustRun(
                q("espeak-ng"), {q("-w"), out, q("Audio files that people drop are decoded to sixteen kilohertz.")});
        } else if (name == q("speech.opus")) {
            mustRun(q("opusenc"), {q("--quiet"), fixture(q("speech.wav")), out});
        } else if (name == q("speech.mp3")) {
            ffmpeg({q("-i"), fixture(q("speech.wav")), q("-f"), q("mp3"), out});
        } else if (name == q("ten-minutes.mp3")) {
            // Ten minutes of a 300 Hz sine at 16 kHz, for the length-limit test.
            ffmpeg({q("-f"), q("lavfi"), q("-i"), q("sine=frequency=300:sample_rate=16000:duration=600"), q("-b:a"),
                q("32k"), q("-f"), q("mp3"), out});
        } else if (name == q("silent-video.mp4")) {
            // Video only, with no audio stream: the source of the noAudio case.
            ffmpeg({q("-f"), q("lavfi"), q("-i"), q("testsrc=duration=2:size=64x64:rate=5"), q("-c:v"), q("mpeg4"),
                q("-f"), q("mp4"), out});
        } else {
            ADD_FAILURE() << "no recipe for " << name.toStdString();
        }
    }

    static QString path(const QString& name) { return dir->filePath(name); }

    // The three prepends run in reverse, so the final command starts "-loglevel error -y"; -y lets
    // ffmpeg write over an existing output.
    static void ffmpeg(QStringList arguments)
    {
        arguments.prepend(QStringLiteral("-y"));
        arguments.prepend(QStringLiteral("error"));
        arguments.prepend(QStringLiteral("-loglevel"));
        mustRun(QStringLiteral("ffmpeg"), arguments);
    }

    // The QFile closes when it goes out of scope on return, which flushes the bytes before the
    // caller reads the file.
    static QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // On failure this records a test failure and returns an empty vector, so the calling test goes
    // on to its other checks.
    static std::vector<float> decoded(const QString& file, double maxSeconds = 3600)
    {
        auto result = AudioFileDecoder::decodeFile(file, maxSeconds);
        EXPECT_TRUE(result.ok()) << file.toStdString() << ": "
                                 << (result.ok() ? "" : result.error().description().toStdString());
        return result.ok() ? std::move(result).value() : std::vector<float> {};
    }

    // Also checks that the error names the file's base name. A success returns Kind(-1) instead of
    // a real error kind.
    static Kind failureKind(const QString& file, double maxSeconds = 60)
    {
        const auto result = AudioFileDecoder::decodeFile(file, maxSeconds);
        EXPECT_FALSE(result.ok()) << file.toStdString() << " decoded to " << (result.ok() ? result->size() : 0);
        EXPECT_TRUE(result.ok() || result.error().fileName == QFileInfo(file).fileName());
        return result.ok() ? Kind(-1) : result.error().kind;
    }

    // Frequency from upward zero crossings over the steady middle of the signal.
    static double frequency(const std::vector<float>& samples)
    {
        const size_t from = samples.size() / 4;
        const size_t to = samples.size() * 3 / 4;
        int crossings = 0;
        for (size_t i = from + 1; i < to; ++i)
            if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
                ++crossings;
        return crossings * 16000.0 / double(to - from);
    }

    // A long Ogg Opus stream from one second of real packets, repeated.
    static QString longOggOpus(const QString& name, int seconds)
    {
        // Packets 10 to 39 of the one-second encoding are cycled, 50 per second plus one more, and
        // the header promises seconds × 48 000 samples after a 312-sample pre-skip.
        const auto one = OggOpusReader::parse(*OpusEncoder::encode(AudioTestSignals::sine(16000, 300.0), 24000));
        std::vector<QByteArray> packets;
        packets.reserve(size_t(seconds) * 50 + 1);
        for (int i = 0; i < seconds * 50 + 1; ++i)
            packets.push_back(one->packets[size_t(10 + i % 30)]);
        OggOpusWriter::StreamParameters parameters;
        parameters.preSkip = 312;
        parameters.inputLength = qint64(seconds) * 48000;
        parameters.serial = 5;
        return write(name, OggOpusWriter::assemble(packets, parameters));
    }

    static std::unique_ptr<QTemporaryDir> dir;
};

std::unique_ptr<QTemporaryDir> AudioFileDecoderTest::dir;

TEST_F(AudioFileDecoderTest, DecodesFilesMadeByStandardTools)
{
    // Every format must decode to 5 s ± 0.06 at 16 kHz with the tone at 440 ± 4 Hz.
    for (const char* name : {"tone.wav", "tone.mp3", "tone.m4a", "tone.flac", "tone-ffmpeg.ogg", "tone.opus",
             "surround.opus", "tone-vorbis.ogg", "tone-flac.oga", "tone-speex.ogg"}) {
        SCOPED_TRACE(name);
        const std::vector<float> samples = decoded(fixture(QString::fromLatin1(name)));
        EXPECT_NEAR(double(samples.size()) / 16000.0, 5.0, 0.06);
        EXPECT_NEAR(frequency(samples), 440.0, 4.0);
        // Both channels carry the tone at 0.5; the downmix must neither cancel nor clip it.
        const double level = AudioTestSignals::rms(samples.data() + 8000, samples.size() - 16000) * std::sqrt(2.0);
        EXPECT_GT(level, 0.3);
        EXPECT_LT(level, 1.0);

        const auto seconds = AudioFileDecoder::durationOfFile(fixture(QString::fromLatin1(name)));
        ASSERT_TRUE(seconds.ok());
        EXPECT_NEAR(*seconds, 5.0, 0.06);
    }
}

// FFmpeg's libraries come into the process only when a file needs them: our own Opus files and
// a launch never map them.
TEST_F(AudioFileDecoderTest, FfmpegIsLoadedOnlyForAFileThatNeedsIt)
{
    // Reads the process's own memory map (Linux /proc) to see whether libavcodec is mapped.
    const auto mapped = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libavcodec.so");
    };
    // Holds only because each test runs in its own process, before anything has loaded FFmpeg.
    ASSERT_FALSE(mapped());
    EXPECT_NEAR(double(decoded(fixture(QStringLiteral("tone.opus"))).size()) / 16000.0, 5.0, 0.06);
    EXPECT_FALSE(FfmpegModule::isLoaded());
    EXPECT_FALSE(mapped());

    const std::vector<float> samples = decoded(fixture(QStringLiteral("tone.mp3")));
    EXPECT_NEAR(double(samples.size()) / 16000.0, 5.0, 0.06);
    EXPECT_TRUE(FfmpegModule::isLoaded());
    EXPECT_TRUE(mapped());
}

// Speech through opusenc and ffmpeg lines up with the WAV it came from, 10 ms envelope by envelope.
TEST_F(AudioFileDecoderTest, SpeechKeepsItsTiming)
{
    const std::vector<float> reference = decoded(fixture(QStringLiteral("speech.wav")));
    ASSERT_GT(reference.size(), 16000u);
    // RMS of each 160-sample block, which is 10 ms at 16 kHz.
    auto envelope = [](const std::vector<float>& s) {
        std::vector<double> e;
        for (size_t i = 0; i + 160 <= s.size(); i += 160)
            e.push_back(AudioTestSignals::rms(s.data() + i, 160));
        return e;
    };
    const std::vector<double> expected = envelope(reference);
    for (const char* name : {"speech.opus", "speech.mp3"}) {
        SCOPED_TRACE(name);
        const std::vector<float> samples = decoded(fixture(QString::fromLatin1(name)));
        // The lengths may differ by 0.06 s, which is 960 samples.
        EXPECT_NEAR(double(samples.size()), double(reference.size()), 16000 * 0.06);
        const std::vector<double> actual = envelope(samples);
        const size_t n = std::min(actual.size(), expected.size());
        double dot = 0, aa = 0, ee = 0;
        for (size_t i = 0; i < n; ++i) {
            dot += actual[i] * expected[i];
            aa += actual[i] * actual[i];
            ee += expected[i] * expected[i];
        }
        // The cosine similarity of the two envelopes must exceed 0.95.
        EXPECT_GT(dot / std::sqrt(aa * ee), 0.95);
    }
}

TEST_F(AudioFileDecoderTest, OurOwnOpusRoundTripsWithPreSkipTrimmed)
{
    // Silence, then a tone from exactly 0.5 s.
    std::vector<float> input(24000, 0.0f);
    const std::vector<float> tone = AudioTestSignals::sine(16000, 500.0, 0.5f);
    input.insert(input.end(), tone.begin(), tone.end());
    const QString file = write(QStringLiteral("ours.opus"), *OpusEncoder::encode(input, 24000));

    const std::vector<float> samples = decoded(file);
    // 40 000 samples plus the encoder's 104-sample delay make 126 packets of 320; 104 are dropped.
    EXPECT_EQ(samples.size(), 126u * 320u - 104u);
    size_t onset = 0;
    while (onset < samples.size() && std::abs(samples[onset]) < 0.1f)
        ++onset;
    // The first sample at or above 0.1 in magnitude must lie within 12 samples of 24 003.
    EXPECT_NEAR(double(onset), 24000.0 + 3.0, 12.0);
}

TEST_F(AudioFileDecoderTest, OggDurationFromFinalGranule)
{
    const QString file
        = write(QStringLiteral("one-second.opus"), *OpusEncoder::encode(std::vector<float>(16000, 0.1f), 24000));
    // 48 312 is 48 000 samples of audio plus the 312-sample pre-skip, which is why the duration
    // comes out at exactly 1.0.
    ASSERT_EQ(OggOpusReader::parse([&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }())
                  ->finalGranule,
        48312);
    const auto seconds = AudioFileDecoder::durationOfFile(file);
    ASSERT_TRUE(seconds.ok());
    EXPECT_EQ(*seconds, 1.0);

    // Without usable granules the packets are counted: 10 × 960 − 312.
    std::vector<QByteArray> packets(10, QByteArray::fromHex("08aabbcc"));
    QByteArray stream = OggOpusWriter::page(std::vector {OggOpusWriter::opusHead(312, 16000)}, 0, 2, 1, 0)
        + OggOpusWriter::page(std::vector {OggOpusWriter::opusTags()}, 0, 0, 1, 1)
        + OggOpusWriter::page(packets, -1, 4, 1, 2);
    const auto counted = AudioFileDecoder::durationOfFile(write(QStringLiteral("no-granule.ogg"), stream));
    ASSERT_TRUE(counted.ok());
    // (9 600 − 312) / 48 000 = 0.1935 s.
    EXPECT_DOUBLE_EQ(*counted, (9600.0 - 312.0) / 48000.0);
}

TEST_F(AudioFileDecoderTest, DamagedFinalGranuleFallsBackToThePacketCount)
{
    QFile source(fixture(QStringLiteral("tone.opus")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray good = source.readAll();
    const auto sound = AudioFileDecoder::durationOfFile(source.fileName());
    ASSERT_TRUE(sound.ok());
    EXPECT_NEAR(*sound, 5.0, 0.01);

    // The final page's granule rewritten to what a damaged file was seen to claim (1.9e14 s), and
    // to a small lie; the reader does not check page checksums, so only the granule changes.
    for (const qint64 granule : {qint64(1.9e14 * 48000), qint64(48000)}) {
        SCOPED_TRACE(granule);
        QByteArray damaged = good;
        // The last "OggS" marks the final page header, whose 64-bit little-endian granule position
        // starts at byte 6 of the page.
        const qsizetype last = damaged.lastIndexOf("OggS");
        ASSERT_GT(last, 0);
        qToLittleEndian(granule, damaged.data() + last + 6);
        const auto seconds = AudioFileDecoder::durationOfFile(write(QStringLiteral("bad-granule.opus"), damaged));
        ASSERT_TRUE(seconds.ok());
        // Both the huge and the too-small granule must give way to the packet count, about 5 s.
        EXPECT_NEAR(*seconds, 5.0, 0.05);
    }
}

TEST_F(AudioFileDecoderTest, OnlyRegularFilesAreOpened)
{
    // A FIFO named like audio blocked the open forever; a directory or device is no audio either.
    const QString fifo = path(QStringLiteral("x.ogg"));
    // Opening a FIFO for reading blocks until a writer appears, so each decode runs on a worker
    // thread and the test thread polls it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString fifoWav = path(QStringLiteral("x.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoWav).constData(), 0600), 0);
    for (const QString& file : {fifo, fifoWav, QStringLiteral("/dev/zero"), dir->path()}) {
        SCOPED_TRACE(file.toStdString());
        QFuture<Kind> kind = QtConcurrent::run([file] {
            const auto result = AudioFileDecoder::decodeFile(file, 60);
            const auto seconds = AudioFileDecoder::durationOfFile(file);
            return result.ok() || seconds.ok() ? Kind(-1) : result.error().kind;
        });
        // Polls up to 100 × 100 ms, which is 10 s.
        for (int waited = 0; waited < 100 && !kind.isFinished(); ++waited)
            QThread::msleep(100);
        if (!kind.isFinished()) {
            ADD_FAILURE() << "still blocked after 10 s";
            // Release the blocked reader so the test can end.
            const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        // result() waits for the worker; both decode and duration must fail for a non-regular
        // file.
        EXPECT_EQ(kind.result(), Kind::unreadable);
    }
}

TEST_F(AudioFileDecoderTest, ADamagedTailEndsAtTheDeadline)
{
    // Five seconds of tone followed by 64 MB of zeros: FFmpeg reads the zeros as countless empty chunks.
    QFile tone(fixture(QStringLiteral("tone.wav")));
    ASSERT_TRUE(tone.open(QIODevice::ReadOnly));
    QFile tail(path(QStringLiteral("zero-tail.wav")));
    ASSERT_TRUE(tail.open(QIODevice::WriteOnly));
    tail.write(tone.readAll());
    const QByteArray zeros(1024 * 1024, '\0');
    for (int i = 0; i < 64; ++i)
        tail.write(zeros);
    tail.close();

    // The demuxer crawls over the zeros while still reading the header: the deadline ends it, and
    // the file is refused in the user's words rather than holding the job.
    QElapsedTimer timer;
    timer.start();
    // A one-second deadline: the result may be samples or an unreadable error, but never a long
    // wait.
    const auto decoded = AudioFileDecoder::decodeFileWithin(tail.fileName(), 60, std::chrono::seconds(1));
    const qint64 elapsed = timer.elapsed();
    if (!decoded.ok()) {
        EXPECT_EQ(decoded.error().kind, Kind::unreadable);
    }
    // Far below what the zeros took before (tens of seconds), however loaded the machine.
    EXPECT_LT(elapsed, 15000);

    // The budget grows with the size and has a ceiling.
    EXPECT_LT(AudioFileDecoder::timeBudget(1024), AudioFileDecoder::timeBudget(qint64(512) << 20));
    // 8 GiB already hits the 120 s ceiling.
    EXPECT_EQ(AudioFileDecoder::timeBudget(qint64(8) << 30), std::chrono::seconds(120));
}

TEST_F(AudioFileDecoderTest, MaxSecondsLimitsBothPaths)
{
    const QString ogg = longOggOpus(QStringLiteral("ten-minutes.ogg"), 600);
    const QString mp3 = fixture(QStringLiteral("ten-minutes.mp3"));
    for (const QString& file : {ogg, mp3}) {
        SCOPED_TRACE(file.toStdString());
        const auto seconds = AudioFileDecoder::durationOfFile(file);
        ASSERT_TRUE(seconds.ok());
        EXPECT_NEAR(*seconds, 600.0, 0.1);
        // A 60 s limit gives 60 × 16 000 = 960 000 samples and 0.5 s gives 8 000, on both the Ogg
        // and the FFmpeg paths.
        EXPECT_EQ(decoded(file, 60).size(), 960000u);
        EXPECT_EQ(decoded(file, 0.5).size(), 8000u);
        const std::vector<float> all = decoded(file, 5000); // clamped to 3600: the whole file
        EXPECT_NEAR(double(all.size()), 600.0 * 16000, 16000 * 0.1);
    }
}

TEST_F(AudioFileDecoderTest, TheExtensionChoosesThePath)
{
    struct Case {
        const char* name;
        bool ogg;
    };
    // Only the last suffix counts, case-insensitively; a name with no dot and the .ogx suffix do
    // not take the Ogg path.
    for (const Case& c : {Case {"a.ogg", true}, Case {"a.OGG", true}, Case {"a.Opus", true}, Case {"a.oga", true},
             Case {"a.m4a", false}, Case {"a.ogg.wav", false}, Case {"ogg", false}, Case {"a.ogx", false}}) {
        EXPECT_EQ(AudioFileDecoder::usesOggPath(QString::fromLatin1(c.name)), c.ogg) << c.name;
    }

    QFile opus(fixture(QStringLiteral("tone.opus")));
    ASSERT_TRUE(opus.open(QIODevice::ReadOnly));
    const QByteArray opusBytes = opus.readAll();
    // Upper case still takes the Ogg path; an Ogg file called .m4a goes to FFmpeg, which reads it.
    EXPECT_NEAR(double(decoded(write(QStringLiteral("TONE.OGG"), opusBytes)).size()), 80000.0, 1000.0);
    EXPECT_NEAR(double(decoded(write(QStringLiteral("tone-ogg.m4a"), opusBytes)).size()), 80000.0, 1000.0);
    // The content is not sniffed: a WAV named .ogg is not Ogg.
    QFile wav(fixture(QStringLiteral("tone.wav")));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    EXPECT_EQ(failureKind(write(QStringLiteral("wav-named.ogg"), wav.readAll())), Kind::unreadable);
}

TEST_F(AudioFileDecoderTest, BadFilesGiveTheRightError)
{
    // Head and tags pages with no audio packet after them, so this Ogg stream decodes to empty
    // rather than unreadable.
    const QByteArray headersOnly = OggOpusWriter::page(std::vector {OggOpusWriter::opusHead(312, 16000)}, 0, 2, 1, 0)
        + OggOpusWriter::page(std::vector {OggOpusWriter::opusTags()}, 0, 4, 1, 1);
    // 40 bytes of a text file could be taken for an MPEG frame by a probe; a sentence cannot.
    const QByteArray text = "This is a note about audio files, not an audio file at all.\n";
    struct Case {
        QString file;
        Kind kind;
    };
    // The first two cases fail before any header is accepted: a bare 26-byte buffer beginning
    // "OggS", and a stream whose first page holds tags instead of the head.
    const std::vector<Case> cases {
        {write(QStringLiteral("twenty-six.ogg"), QByteArray("OggS").leftJustified(26, '\0')), Kind::unreadable},
        {write(QStringLiteral("tags-first.opus"),
             OggOpusWriter::page(std::vector {OggOpusWriter::opusTags()}, 0, 2, 1, 0)),
            Kind::unreadable},
        {write(QStringLiteral("headers-only.opus"), headersOnly), Kind::empty},
        {write(QStringLiteral("zero.ogg"), {}), Kind::unreadable},
        {write(QStringLiteral("zero.wav"), {}), Kind::unreadable},
        {write(QStringLiteral("notes.mp3"), text.repeated(20)), Kind::unreadable},
        {write(QStringLiteral("garbage.opus"), QByteArray(5000, '\x5a')), Kind::unreadable},
        {fixture(QStringLiteral("silent-video.mp4")), Kind::noAudio},
        {path(QStringLiteral("does-not-exist.wav")), Kind::unreadable},
        {path(QStringLiteral("does-not-exist.opus")), Kind::unreadable},
        // A WAV header with no samples.
        {write(QStringLiteral("header-only.wav"), WavEncoder::encode({})), Kind::empty},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureKind(c.file), c.kind) << c.file.toStdString();

    EXPECT_FALSE(AudioFileDecoder::durationOfFile(write(QStringLiteral("notes2.mp3"), text.repeated(20))).ok());
    EXPECT_FALSE(AudioFileDecoder::durationOfFile(path(QStringLiteral("twenty-six.ogg"))).ok());
}

// A damaged tail costs only what it damaged.
TEST_F(AudioFileDecoderTest, TruncatedOggDecodesWhatPrecedesTheDamage)
{
    QFile opus(fixture(QStringLiteral("tone.opus")));
    ASSERT_TRUE(opus.open(QIODevice::ReadOnly));
    const QByteArray bytes = opus.readAll();
    // Two thirds of a 5 s file should yield between 2 and 4 s of samples.
    const std::vector<float> samples = decoded(write(QStringLiteral("cut.opus"), bytes.first(bytes.size() * 2 / 3)));
    EXPECT_GT(samples.size(), 16000u * 2);
    EXPECT_LT(samples.size(), 16000u * 4);
}

// Damaged copies of real files (bytes overwritten, cut short) end in samples or a DecodeError,
// never in a crash, a hang or more than the limit.
TEST_F(AudioFileDecoderTest, DamagedFilesNeverCrash)
{
    // A fixed seed makes every damaged copy the same on each run.
    std::mt19937 random(20261212);
    for (const char* name :
        {"tone.opus", "tone-ffmpeg.ogg", "tone-vorbis.ogg", "tone.mp3", "tone.m4a", "tone.flac", "tone.wav"}) {
        QFile original(fixture(QString::fromLatin1(name)));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        for (int round = 0; round < damageRounds; ++round) {
            QByteArray damaged = bytes;
            std::uniform_int_distribution<qsizetype> at(0, damaged.size() - 1);
            // Between 1 and 16 bytes are overwritten, cycling with the round, and every third
            // round also cuts the file at a random length.
            const int flips = 1 + round % 16;
            for (int i = 0; i < flips; ++i)
                damaged[at(random)] = char(random());
            if (round % 3 == 0)
                damaged.truncate(at(random));
            const QString file = write(QStringLiteral("damaged-%1-").arg(round) + QString::fromLatin1(name), damaged);
            const auto decoded = AudioFileDecoder::decodeFile(file, 3);
            if (decoded.ok()) {
                // A 3 s limit allows at most 3 × 16 000 = 48 000 samples.
                EXPECT_LE(decoded->size(), 48000u) << name << " round " << round;
            }
            (void)AudioFileDecoder::durationOfFile(file);
            QFile::remove(file);
        }
    }
}

TEST_F(AudioFileDecoderTest, PlausibilityAllowsTenPercent)
{
    struct Case {
        qint64 decoded;
        qint64 selected;
        int preSkip;
        bool plausible;
    };
    // One second promised: 48 312 samples at 48 kHz with pre-skip 312.
    for (const Case& c : {Case {16000, 48312, 312, true}, Case {14400, 48312, 312, true},
             Case {17600, 48312, 312, true}, Case {14399, 48312, 312, false}, Case {17601, 48312, 312, false},
             Case {0, 48312, 312, false}, Case {5, 300, 312, true}, Case {0, 0, 0, true}}) {
        EXPECT_EQ(AudioFileDecoder::isPlausibleOggLength(c.decoded, c.selected, c.preSkip), c.plausible)
            << c.decoded << " of " << c.selected;
    }
}

TEST_F(AudioFileDecoderTest, AsynchronousFormsRunTheSameWork)
{
    const QUrl url = QUrl::fromLocalFile(fixture(QStringLiteral("tone.flac")));
    // runTask drives the coroutine to completion on the test thread.
    const auto seconds = runTask(AudioFileDecoder::duration(url));
    ASSERT_TRUE(seconds.ok());
    EXPECT_NEAR(*seconds, 5.0, 0.01);
    const auto samples = runTask(AudioFileDecoder::decode(url, 2.0));
    ASSERT_TRUE(samples.ok());
    EXPECT_EQ(samples->size(), 32000u);
    const auto missing = runTask(AudioFileDecoder::decode(QUrl::fromLocalFile(path(QStringLiteral("gone.mp3"))), 2));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().fileName, QStringLiteral("gone.mp3"));
    // Only local files are read.
    const auto remote = runTask(AudioFileDecoder::duration(QUrl(QStringLiteral("https://example.com/talk.mp3"))));
    ASSERT_FALSE(remote.ok());
    EXPECT_EQ(remote.error().kind, Kind::unreadable);
    EXPECT_EQ(remote.error().fileName, QStringLiteral("talk.mp3"));
}

TEST(DecodeError, MessagesInBothLanguages)
{
    struct Case {
        Kind kind;
        const char16_t* english;
        const char16_t* amharic;
    };
    InterfaceLanguage& language = InterfaceLanguage::instance();
    for (const Case& c : {Case {Kind::unreadable, u"Can't read “talk.m4a” — check that it is an audio file.",
                              u"«talk.m4a» ሊነበብ አልቻለም — የድምጽ ፋይል መሆኑን ያረጋግጡ።"},
             Case {Kind::noAudio, u"“talk.m4a” has no audio track.", u"«talk.m4a» ውስጥ ድምጽ የለም።"},
             Case {Kind::empty, u"“talk.m4a” is empty.", u"«talk.m4a» ባዶ ነው።"}}) {
        // The language singleton is switched before each description, and both messages quote the
        // same file name.
        const DecodeError error {c.kind, QStringLiteral("talk.m4a")};
        language.setLanguage(QStringLiteral("en"));
        EXPECT_EQ(error.description(), QString::fromUtf16(c.english));
        language.setLanguage(QStringLiteral("am"));
        EXPECT_EQ(error.description(), QString::fromUtf16(c.amharic));
    }
}

} // namespace
