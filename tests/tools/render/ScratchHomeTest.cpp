// The harnesses run as their own program in a scratch home: `meravox --render-…` hands them its
// arguments, and no run changes, adds or even re-times a file of the user's.
#include "TestHome.h"
#include "app/core/CommandLine.h"
#include "tools/render/RenderCommandLine.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

QString meravox()
{
    return TestHome::binaryPath(QStringLiteral("bin/meravox"));
}

struct FileState {
    QByteArray bytes;
    QDateTime modified;
    bool operator==(const FileState&) const = default;
};

// Every file in the test's home (the user's HOME and XDG folders) with its bytes and time.
std::map<QString, FileState> homeFiles()
{
    std::map<QString, FileState> files;
    QDirIterator it(TestHome::path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        files[path] = {file.readAll(), it.fileInfo().lastModified()};
    }
    return files;
}

// The paths whose file appeared, went or changed in bytes or time since `before`.
std::string changedSince(const std::map<QString, FileState>& before)
{
    const auto now = homeFiles();
    QStringList changed;
    for (const auto& [path, state] : now) {
        const auto was = before.find(path);
        if (was == before.end() || !(was->second == state))
            changed << path;
    }
    for (const auto& [path, state] : before) {
        if (!now.count(path))
            changed << path;
    }
    return changed.join(QLatin1Char(' ')).toStdString();
}

void writeOld(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // An old time, so that a rewrite with the same bytes still shows.
    ASSERT_TRUE(
        file.setFileTime(QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC), QFileDevice::FileModificationTime));
}

} // namespace

TEST(RenderHarness, MeravoxHandsEveryPictureSwitchOn)
{
    for (const QString& name : RenderCommandLine::switches()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(CommandLine::parse({QStringLiteral("meravox"), name}).action, CommandLine::Action::render);
        // Wherever the switch stands, and whatever follows it: the harness reads the rest.
        EXPECT_EQ(CommandLine::parse({QStringLiteral("meravox"), QStringLiteral("--toggle"), name, QStringLiteral("x")})
                      .action,
            CommandLine::Action::render);
    }
    EXPECT_EQ(CommandLine::parse({QStringLiteral("meravox"), QStringLiteral("--auth-probe")}).action,
        CommandLine::Action::authProbe);
    EXPECT_EQ(CommandLine::parse({QStringLiteral("meravox"), QStringLiteral("--auth-probe"), QStringLiteral("google")})
                  .action,
        CommandLine::Action::invalid);
    EXPECT_EQ(RenderCommandLine::parse({QStringLiteral("meravox-render")}).action, RenderCommandLine::Action::invalid);
}

TEST(RenderHarness, ArgumentsReachTheHarnessUnchangedAndAMissingHarnessIsReported)
{
    QProcess process;
    process.start(meravox(), {QStringLiteral("--render-window"), QStringLiteral("popover")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("--render-window needs a tab"));

    // A meravox with no harness beside it says so instead of drawing nothing.
    QTemporaryDir alone;
    const QString copy = alone.filePath(QStringLiteral("meravox"));
    ASSERT_TRUE(QFile::copy(meravox(), copy));
    process.start(copy, {QStringLiteral("--render-impact"), alone.filePath(QStringLiteral("i.png"))});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("meravox-render")) << "names the missing program";
    EXPECT_FALSE(QFileInfo::exists(alone.filePath(QStringLiteral("i.png"))));
}

TEST(RenderHarness, NoRunChangesAddsOrRetimesAFileOfTheUsers)
{
    // The user's settings (one of each scope), history and learned words, as an earlier day left them.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    writeOld(config + QStringLiteral("/meravox/meravox.conf"),
        "[General]\nmvx_uiLanguage=en\nmvx_quotaTier=free\nmvx_quotaLimitSeconds=600\n"
        "mvx_quotaRemainingSeconds=45\nmvx_quotaUpdatedAt=2024-03-01T09:00:00.000Z\n");
    writeOld(config + QStringLiteral("/meravox/local.conf"), "[General]\nmvx_axPromptShown=true\n");
    writeOld(data + QStringLiteral("/meravox/history.json"),
        R"([{"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","text":"private words","timestamp":700000000,)"
        R"("durationSeconds":2}])");
    writeOld(data + QStringLiteral("/meravox/learned_model.json"), "{}");
    const auto before = homeFiles();
    ASSERT_TRUE(before.count(config + QStringLiteral("/meravox/meravox.conf")));

    QTemporaryDir out;
    const QString png = out.filePath(QStringLiteral("p.png"));
    const QStringList runs[] = {
        {QStringLiteral("--render-popover"), png, QStringLiteral("sample"), QStringLiteral("quota=90")},
        {QStringLiteral("--render-impact"), png},
        {QStringLiteral("--render-onboarding"), png, QStringLiteral("page=3")},
        {QStringLiteral("--render-window"), QStringLiteral("account"), png, QStringLiteral("sample")},
        {QStringLiteral("--render-window"), QStringLiteral("history"), png, QStringLiteral("sample")},
        {QStringLiteral("--render-spellcheck"), out.path()},
    };
    for (const QStringList& arguments : runs) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        QProcess process;
        process.start(meravox(), arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const std::string changed = changedSince(before);
        EXPECT_TRUE(changed.empty()) << "changed: " << changed;
    }
}
