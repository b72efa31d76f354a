/*
 * Helpers that start, wait for and check external programs for tests, reporting trouble as gtest
 * failures rather than by throwing. runTool is the one place a process is started; mustRun adds an
 * exit-code expectation on top of it, and soxTone and espeakSpeech make fixtures through those
 * two. missingTools and missingToolsFail feed REQUIRE_TEST_TOOLS, which chooses between skipping
 * and failing.
 */
#include "ExternalTool.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

QString missingTools(const QStringList& programs)
{
    // Stops at the first program not found, so only one name is reported; an empty list yields an
    // empty string.
    for (const QString& program : programs) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return program + QStringLiteral(" is not installed (scripts/install-deps installs it)");
    }
    return {};
}

bool missingToolsFail()
{
    // Only "true" or "1", after trimming and lower-casing, count, so "TRUE " fails while "yes" or
    // an unset CI skips.
    const QString ci = qEnvironmentVariable("CI").trimmed().toLower();
    return ci == QStringLiteral("true") || ci == QStringLiteral("1");
}

ToolRun runTool(const QString& program, const QStringList& arguments, const ToolOptions& options)
{
    QProcess process;
    if (!options.environment.isEmpty())
        process.setProcessEnvironment(options.environment);
    process.start(program, arguments);
    ToolRun run;
    // The returned run keeps exitCode -1 and empty output, so callers that check exitCode also see
    // the failure.
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return run;
    }
    // An empty but non-null array still closes standard input, so the tool reads end-of-file at
    // once.
    if (!options.input.isNull()) {
        process.write(options.input);
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(options.timeoutMs)) {
        // Killed and waited for so no child outlives the test; the run again keeps exitCode -1.
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " timed out";
        return run;
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    // A crash reads as -1, the same as a tool that never started.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QString mustRun(const QString& program, const QStringList& arguments, const ToolOptions& options)
{
    const ToolRun run = runTool(program, arguments, options);
    EXPECT_EQ(run.exitCode, 0) << program.toStdString() << " " << arguments.join(u' ').toStdString() << "\n"
                               << run.output().toStdString();
    return run.output();
}

QString soxTone(const QString& path, double seconds)
{
    mustRun(QStringLiteral("sox"),
        {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("1"),
            QStringLiteral("-b"), QStringLiteral("16"), path, QStringLiteral("synth"), QString::number(seconds),
            QStringLiteral("sine"), QStringLiteral("300")});
    return path;
}

bool espeakSpeech(const QString& path, const QString& text)
{
    const ToolRun run = runTool(QStringLiteral("espeak-ng"),
        {QStringLiteral("-v"), QStringLiteral("en-us+f2"), QStringLiteral("-s"), QStringLiteral("140"),
            QStringLiteral("-w"), path, text});
    EXPECT_EQ(run.exitCode, 0) << "espeak-ng: " << run.output().toStdString();
    // The failure is only an expectation, so the test goes on and the caller decides what a false
    // return means.
    return run.exitCode == 0;
}
