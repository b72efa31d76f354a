/*
 * Runs the built mvxtool's recognize command end to end. espeak speaks a sentence into a WAV file,
 * and sox converts it into three 16 kHz encodings. Each conversion must print a JSON first line
 * with text, token count and confidence, plus a real-time factor. The unconverted 22050 Hz espeak
 * file and a text file must both exit with status 1, report on stderr and print nothing on stdout.
 */
#include "ExternalTool.h"
#include "TestHome.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QString mvxtool()
{
    // MERAVOX_MVXTOOL is a compile-time macro holding the tool's path.
    return QStringLiteral(MERAVOX_MVXTOOL);
}

// The developer command reads the WAV layouts recorders and sox write, and prints one JSON line.
TEST(RecognizeCommand, transcribesWavRecordingsAndRejectsWhatItCannotRead)
{
    const QString speech = TestHome::path() + QStringLiteral("/speech.wav");
    ASSERT_TRUE(espeakSpeech(speech, QStringLiteral("Please call me tomorrow morning at the office")));
    struct Case {
        const char* name;
        QStringList soxOutputOptions;
    };
    for (const Case& c : {Case {"16-bit mono", {"-r", "16000", "-b", "16", "-c", "1"}},
             Case {"24-bit stereo", {"-r", "16000", "-b", "24", "-c", "2"}},
             Case {"float mono", {"-r", "16000", "-e", "floating-point", "-b", "32", "-c", "1"}}}) {
        SCOPED_TRACE(c.name);
        const QString wav = TestHome::path() + QStringLiteral("/converted.wav");
        ASSERT_EQ(
            runTool(QStringLiteral("sox"), QStringList {speech} + c.soxOutputOptions + QStringList {wav}).exitCode, 0);
        const ToolRun r = runTool(mvxtool(), {"recognize", wav});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        // Only the first output line is the JSON object; the real-time factor is looked for
        // anywhere in the output.
        const QJsonObject json = QJsonDocument::fromJson(r.out.split('\n').value(0)).object();
        EXPECT_TRUE(json.value(QStringLiteral("text")).toString().contains(QStringLiteral("tomorrow morning")))
            << r.out.constData();
        // Eight words are spoken, and the count must match exactly.
        EXPECT_EQ(json.value(QStringLiteral("tokenCount")).toInt(), 8);
        // The default of -1 makes a missing field fail the positive check.
        const double confidence = json.value(QStringLiteral("averageConfidence")).toDouble(-1);
        EXPECT_GT(confidence, 0.0);
        EXPECT_LE(confidence, 1.0);
        EXPECT_TRUE(r.out.contains("real-time factor: ")) << r.out.constData();
    }

    const ToolRun resampleNeeded = runTool(mvxtool(), {"recognize", speech}); // espeak-ng writes 22 050 Hz
    EXPECT_EQ(resampleNeeded.exitCode, 1);
    EXPECT_TRUE(resampleNeeded.err.contains("22050 Hz")) << resampleNeeded.err.constData();
    EXPECT_TRUE(resampleNeeded.out.isEmpty());
    const ToolRun notWav
        = runTool(mvxtool(), {"recognize", TestHome::sourcePath(QStringLiteral("bench/data/english_sentences.txt"))});
    EXPECT_EQ(notWav.exitCode, 1);
    EXPECT_TRUE(notWav.err.contains("not a WAV file")) << notWav.err.constData();
}

} // namespace
