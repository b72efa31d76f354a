// The audio subcommands keep the forms end-to-end checks rely on.
#include "AudioTestSignals.h"
#include "ExternalTool.h"
#include "kit/audio/WavEncoder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tool's path comes from the MERAVOX_MVXTOOL compile definition.
const QString mvxtool = QStringLiteral(MERAVOX_MVXTOOL);

// What a successful mvxtool run printed, as std::string for readable failures.
std::string output(const QStringList& arguments)
{
    return mustRun(mvxtool, arguments).toStdString();
}

// If the file fails to open, the test is marked failed but carries on. The path is returned either
// way.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

TEST(MvxtoolAudio, DecodeDurationPlanAndEncode)
{
    QTemporaryDir dir;
    // 70 s of tone with a 1 s pause at 30 s.
    std::vector<float> samples = AudioTestSignals::sine(70 * 16000, 300.0, 0.3f);
    // Samples 480000 to 496000 become silence, which is the pause from 30 s to 31 s.
    std::fill(samples.begin() + 30 * 16000, samples.begin() + 31 * 16000, 0.0f);
    const QString wav = write(dir, QStringLiteral("in.wav"), WavEncoder::encode(samples));
    const QString out = dir.filePath(QStringLiteral("out.wav"));
    const QString opus = dir.filePath(QStringLiteral("out.opus"));
    const QString again = dir.filePath(QStringLiteral("again.wav"));

    EXPECT_EQ(output({QStringLiteral("duration"), wav}), "70.000\n");
    EXPECT_EQ(output({QStringLiteral("decode"), wav, out, QStringLiteral("--max-seconds"), QStringLiteral("12.5")}),
        "duration=70.000 samples=200000\n");
    // 12.5 s × 16000 = 200000 samples at 2 bytes each, after a 44-byte WAV header.
    EXPECT_EQ(QFile(out).size(), 44 + 2 * 200000);

    // Frames 1000…1032 are silent; the middle one, 1016, starts at sample 487 680.
    EXPECT_EQ(output({QStringLiteral("plan"), wav}), "0 487680\n487680 1120000\n");
    // With no pause before the cap, the second piece ends exactly 600000 samples after 487680, at
    // 1087680.
    EXPECT_EQ(output({QStringLiteral("plan"), wav, QStringLiteral("--max-samples"), QStringLiteral("600000")}),
        "0 487680\n487680 1087680\n1087680 1120000\n");

    output({QStringLiteral("encode-opus"), wav, opus, QStringLiteral("--bitrate"), QStringLiteral("16000")});
    EXPECT_EQ(output({QStringLiteral("duration"), opus}), "70.000\n");
    const QString info = mustRun(QStringLiteral("opusinfo"), {opus});
    EXPECT_TRUE(info.contains(QStringLiteral("Pre-skip: 312"))) << info.toStdString();

    output({QStringLiteral("encode-wav"), opus, again});
    // The decoded Opus is turned back into 16-bit samples (minus the 44-byte header). Their count
    // must be within 400 of the 1,120,000 the source held.
    EXPECT_NEAR(double(QFile(again).size() - 44) / 2.0, 70.0 * 16000, 400.0);
}

TEST(MvxtoolAudio, ErrorsGoToStderrInEnglish)
{
    QTemporaryDir dir;
    const QString text
        = write(dir, QStringLiteral("notes.mp3"), QByteArray("Not audio at all, only words.\n").repeated(30));
    // A text file named .mp3 must make decode exit with 1, print the message below, and leave no
    // output file. plan with no file must exit with 2.
    const ToolRun run = runTool(mvxtool, {QStringLiteral("decode"), text, dir.filePath(QStringLiteral("x.wav"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output().trimmed().toStdString(), "Can't read “notes.mp3” — check that it is an audio file.");
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.wav"))));
    EXPECT_EQ(runTool(mvxtool, {QStringLiteral("plan")}).exitCode, 2);
}

} // namespace
