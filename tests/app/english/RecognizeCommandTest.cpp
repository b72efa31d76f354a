#include "TestHome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct ProcessRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

ProcessRun run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, {}, process.errorString().toUtf8()};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QString mvxtool()
{
    return QStringLiteral(MERAVOX_MVXTOOL);
}

// The developer command reads the WAV layouts recorders and sox write, and prints one JSON line.
TEST(RecognizeCommand, transcribesWavRecordingsAndRejectsWhatItCannotRead)
{
    const QString speech = TestHome::path() + QStringLiteral("/speech.wav");
    ASSERT_EQ(run(QStringLiteral("espeak-ng"),
                  {"-v", "en-us+f2", "-s", "140", "-w", speech, "Please call me tomorrow morning at the office"})
                  .status,
        0);
    struct Case {
        const char* name;
        QStringList soxOutputOptions;
    };
    for (const Case& c : {Case {"16-bit mono", {"-r", "16000", "-b", "16", "-c", "1"}},
             Case {"24-bit stereo", {"-r", "16000", "-b", "24", "-c", "2"}},
             Case {"float mono", {"-r", "16000", "-e", "floating-point", "-b", "32", "-c", "1"}}}) {
        SCOPED_TRACE(c.name);
        const QString wav = TestHome::path() + QStringLiteral("/converted.wav");
        ASSERT_EQ(run(QStringLiteral("sox"), QStringList {speech} + c.soxOutputOptions + QStringList {wav}).status, 0);
        const ProcessRun r = run(mvxtool(), {"recognize", wav});
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const QJsonObject json = QJsonDocument::fromJson(r.out.split('\n').value(0)).object();
        EXPECT_TRUE(json.value(QStringLiteral("text")).toString().contains(QStringLiteral("tomorrow morning")))
            << r.out.constData();
        EXPECT_EQ(json.value(QStringLiteral("tokenCount")).toInt(), 8);
        const double confidence = json.value(QStringLiteral("averageConfidence")).toDouble(-1);
        EXPECT_GT(confidence, 0.0);
        EXPECT_LE(confidence, 1.0);
        EXPECT_TRUE(r.out.contains("real-time factor: ")) << r.out.constData();
    }

    const ProcessRun resampleNeeded = run(mvxtool(), {"recognize", speech}); // espeak-ng writes 22 050 Hz
    EXPECT_EQ(resampleNeeded.status, 1);
    EXPECT_TRUE(resampleNeeded.err.contains("22050 Hz")) << resampleNeeded.err.constData();
    EXPECT_TRUE(resampleNeeded.out.isEmpty());
    const ProcessRun notWav
        = run(mvxtool(), {"recognize", TestHome::sourcePath(QStringLiteral("bench/data/english_sentences.txt"))});
    EXPECT_EQ(notWav.status, 1);
    EXPECT_TRUE(notWav.err.contains("not a WAV file")) << notWav.err.constData();
}

} // namespace
