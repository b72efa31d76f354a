// The launch decision and the --render-onboarding harness, as the programs the user runs.
#include "TestHome.h"

#include "app/core/CommandLine.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SharedStore.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString meravox()
{
    return TestHome::binaryPath(QStringLiteral("bin/meravox"));
}

} // namespace

TEST(LaunchDecision, SetupOpensUntilItHasBeenFinished)
{
    struct Row {
        const char* name;
        std::optional<bool> complete; // nothing: a fresh home
        bool opens;
    };
    const Row rows[] = {
        {"first launch", std::nullopt, true},
        {"unfinished setup", false, true},
        {"finished setup", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.complete)
            SharedStore::setValue(SharedStore::Key::onboardingComplete, *row.complete);
        else
            SharedStore::remove(SharedStore::Key::onboardingComplete);

        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(meravox());
        QByteArray log;
        const auto logged = [&](const char* text) {
            (void)QTest::qWaitFor(
                [&] {
                    log += program.readAll();
                    return log.contains(text) || program.state() == QProcess::NotRunning;
                },
                20000);
            return log.contains(text);
        };
        ASSERT_TRUE(logged(row.opens ? "Meravox: setup not finished" : "Meravox: setup complete")) << log.constData();
        EXPECT_EQ(logged("Meravox: setup shown"), row.opens) << log.constData();

        // Quitting with the setup still open does not count as finishing it.
        EXPECT_EQ(QProcess::execute(meravox(), {QStringLiteral("--quit")}), 0);
        EXPECT_TRUE(program.waitForFinished(10000));
        // Read from the file, as the next launch will.
        const QSettings file(SharedStore::store().filePath(), QSettings::IniFormat);
        EXPECT_EQ(
            file.value(QStringLiteral("mvx_mac_onboardingComplete"), false).toBool(), row.complete.value_or(false));
    }
}

TEST(RenderOnboarding, ReadsItsArguments)
{
    struct Row {
        QStringList arguments;
        CommandLine::Action action;
        QString path;
        bool dark;
        int page;
    };
    const Row rows[] = {
        {{"--render-onboarding"}, CommandLine::Action::renderOnboarding, {}, false, 0},
        {{"--render-onboarding", "/x/o.png", "page=3"}, CommandLine::Action::renderOnboarding, "/x/o.png", false, 3},
        {{"--render-onboarding", "dark", "page=4"}, CommandLine::Action::renderOnboarding, {}, true, 4},
        {{"--render-onboarding", "page=5"}, CommandLine::Action::invalid, {}, false, 0},
        {{"--render-onboarding", "page=x"}, CommandLine::Action::invalid, {}, false, 0},
        {{"--render-onboarding", "/x/o.png", "/y.png"}, CommandLine::Action::invalid, {}, false, 0},
        {{"--auth-probe"}, CommandLine::Action::authProbe, {}, false, 0},
        {{"--auth-probe", "google"}, CommandLine::Action::invalid, {}, false, 0},
    };
    for (const Row& row : rows) {
        const CommandLine command = CommandLine::parse(QStringList {"meravox"} + row.arguments);
        const std::string name = row.arguments.join(' ').toStdString();
        EXPECT_EQ(command.action, row.action) << name;
        if (row.action != CommandLine::Action::renderOnboarding)
            continue;
        EXPECT_EQ(command.renderOnboarding.path, row.path) << name;
        EXPECT_EQ(command.renderOnboarding.dark, row.dark) << name;
        EXPECT_EQ(command.renderOnboarding.page, row.page) << name;
    }
}

TEST(RenderOnboarding, DrawsThePageAtTwiceItsSizeAndLeavesTheUsersFilesAlone)
{
    QTemporaryDir scratch;
    const QString settings = SharedStore::store().filePath();
    ASSERT_FALSE(QFileInfo::exists(settings));
    const QStringList runs[] = {
        {QStringLiteral("page=0")},
        {QStringLiteral("page=3")},
        {QStringLiteral("page=3"), QStringLiteral("dark")},
    };
    QList<QImage> images;
    for (const QStringList& arguments : runs) {
        const QString path = scratch.filePath(arguments.join('-') + QStringLiteral(".png"));
        QProcess process;
        process.start(meravox(), QStringList {QStringLiteral("--render-onboarding"), path} + arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(1120, 1040));
        images.append(image);
    }
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
    EXPECT_FALSE(QFileInfo::exists(settings)) << "the harness wrote the user's settings";

    // Without a path the picture goes to the temporary folder.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), scratch.path());
    process.setProcessEnvironment(environment);
    process.start(meravox(), {QStringLiteral("--render-onboarding")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(scratch.filePath(QStringLiteral("mvx-onboarding.png"))));
}
