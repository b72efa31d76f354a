// `meravox --render-impact`: its arguments, and the picture of the page over the sample history,
// drawn without reading or writing the user's history.
#include "TestHome.h"
#include "app/history/HistoryStore.h"
#include "tools/render/RenderCommandLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What a run of the render command left behind: its exit code, which is -1 when it timed out or
// crashed, and its standard error.
struct Outcome {
    int exitCode = -1;
    QString errors;
};

// Runs the program found through TestHome::binaryPath with --render-impact placed before the given
// arguments.
Outcome render(
    const QStringList& arguments, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProgram(TestHome::binaryPath(QStringLiteral("bin/meravox")));
    process.setArguments(QStringList {QStringLiteral("--render-impact")} + arguments);
    process.setProcessEnvironment(environment);
    process.start();
    // A run still going after 60 s returns the default Outcome, so callers see exit code -1.
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromLocal8Bit(process.readAllStandardError())};
}

} // namespace

TEST(RenderImpactCommandLine, ReadsItsArguments)
{
    struct Row {
        QStringList arguments;
        RenderCommandLine::Action action;
        QString path;
        bool dark;
    };
    // The path comes before the "dark" word, and either may be left out. A second path or a
    // "--dark" flag is invalid, while --render-impact after another option still selects impact.
    const Row rows[] = {
        {{"--render-impact"}, RenderCommandLine::Action::impact, {}, false},
        {{"--render-impact", "/x/i.png"}, RenderCommandLine::Action::impact, "/x/i.png", false},
        {{"--render-impact", "/x/i.png", "dark"}, RenderCommandLine::Action::impact, "/x/i.png", true},
        {{"--render-impact", "dark"}, RenderCommandLine::Action::impact, {}, true},
        {{"--toggle", "--render-impact"}, RenderCommandLine::Action::impact, {}, false},
        {{"--render-impact", "/x/i.png", "/y.png"}, RenderCommandLine::Action::invalid, {}, false},
        {{"--render-impact", "--dark"}, RenderCommandLine::Action::invalid, {}, false},
    };
    for (const Row& row : rows) {
        const RenderCommandLine command = RenderCommandLine::parse(QStringList {"meravox"} + row.arguments);
        const std::string name = row.arguments.join(' ').toStdString();
        EXPECT_EQ(command.action, row.action) << name;
        // Path and dark are compared only for rows that parse as impact.
        if (row.action != RenderCommandLine::Action::impact)
            continue;
        EXPECT_EQ(command.impact.path, row.path) << name;
        EXPECT_EQ(command.impact.dark, row.dark) << name;
    }
}

TEST(RenderImpact, DrawsThePageOverTheSampleAndLeavesTheUsersHistoryAlone)
{
    // The user's history, which the picture must neither show nor change.
    const QString historyFile = HistoryStore::defaultURL();
    QDir().mkpath(QFileInfo(historyFile).path());
    // Written to the place the program reads history from by default, so a render that used it
    // would show or change these words.
    const QByteArray userHistory = R"([{"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","text":"private words",)"
                                   R"("timestamp":700000000,"durationSeconds":2}])";
    {
        QFile file(historyFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(userHistory);
    }
    QTemporaryDir scratch;
    const QString light = scratch.filePath(QStringLiteral("light.png"));
    const QString dark = scratch.filePath(QStringLiteral("dark.png"));
    // Light first, then dark with the "dark" word after the path; both runs must exit with 0.
    Outcome run = render({light});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    run = render({dark, QStringLiteral("dark")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    const QImage lightImage(light);
    const QImage darkImage(dark);
    ASSERT_FALSE(lightImage.isNull());
    ASSERT_FALSE(darkImage.isNull());
    // Twice the page's width, and tall enough for every figure rather than one window's height.
    EXPECT_EQ(lightImage.width(), 1420);
    EXPECT_GT(lightImage.height(), 1240);
    EXPECT_EQ(lightImage.size(), darkImage.size());
    // qGray runs from 0 to 255: the top-left pixel must be light (above 160) in the light picture
    // and dark (below 96) in the dark one.
    EXPECT_GT(qGray(lightImage.pixel(8, 8)), 160);
    EXPECT_LT(qGray(darkImage.pixel(8, 8)), 96);

    QFile file(historyFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The history must be byte for byte the same afterwards.
    EXPECT_EQ(file.readAll(), userHistory);
    // The folder must hold only the history file, hidden files included, so no backup or temporary
    // copy was left beside it.
    EXPECT_EQ(QDir(QFileInfo(historyFile).path()).entryList(QDir::Files | QDir::Hidden),
        QStringList {QFileInfo(historyFile).fileName()});
}

TEST(RenderImpact, WritesToTheTemporaryFolderByDefaultAndFailsLoudlyWhereItCannotWrite)
{
    QTemporaryDir temporary;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test expects the default output file to land under TMPDIR, here a scratch folder, so the
    // user's temporary folder is not touched.
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    Outcome run = render({}, environment);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_FALSE(QImage(temporary.filePath(QStringLiteral("mvx-impact.png"))).isNull());

    // A parent folder that does not exist must end with exit code 1 and a "could not write"
    // message rather than success.
    run = render({temporary.filePath(QStringLiteral("missing/folder/i.png"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("could not write"))) << run.errors.toStdString();
}
