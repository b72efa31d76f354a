#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Runs one of the standard audio tools the tests check against.
struct ToolRun {
    int exitCode = -1;
    QString output; // stdout and stderr together
};

inline ToolRun runTool(const QString& program, const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return run;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " timed out";
        return run;
    }
    run.output = QString::fromUtf8(process.readAll());
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// Runs a tool and fails the test unless it succeeds.
inline QString mustRun(const QString& program, const QStringList& arguments)
{
    const ToolRun run = runTool(program, arguments);
    EXPECT_EQ(run.exitCode, 0) << program.toStdString() << " " << arguments.join(u' ').toStdString() << "\n"
                               << run.output.toStdString();
    return run.output;
}
