// `meravox --render-onboarding`: its arguments, and the page drawn without touching the user's files.
#include "TestHome.h"
#include "kit/store/SharedStore.h"
#include "tools/render/RenderCommandLine.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString meravox()
{
    return TestHome::binaryPath(QStringLiteral("bin/meravox"));
}

} // namespace

// Only RenderCommandLine::parse is checked; no process starts. Options may follow the optional
// path in any mix. page=4 is accepted but page=5 and page=x are not, and a second path makes the
// line invalid.
TEST(RenderOnboarding, ReadsItsArguments)
{
    struct Row {
        QStringList arguments;
        RenderCommandLine::Action action;
        QString path;
        bool dark;
        int page;
    };
    const Row rows[] = {
        {{"--render-onboarding"}, RenderCommandLine::Action::onboarding, {}, false, 0},
        {{"--render-onboarding", "/x/o.png", "page=3"}, RenderCommandLine::Action::onboarding, "/x/o.png", false, 3},
        {{"--render-onboarding", "dark", "page=4"}, RenderCommandLine::Action::onboarding, {}, true, 4},
        {{"--render-onboarding", "page=5"}, RenderCommandLine::Action::invalid, {}, false, 0},
        {{"--render-onboarding", "page=x"}, RenderCommandLine::Action::invalid, {}, false, 0},
        {{"--render-onboarding", "/x/o.png", "/y.png"}, RenderCommandLine::Action::invalid, {}, false, 0},
    };
    for (const Row& row : rows) {
        // parse is given a whole argument vector, so a program name goes first, as in argv.
        const RenderCommandLine command = RenderCommandLine::parse(QStringList {"meravox"} + row.arguments);
        const std::string name = row.arguments.join(' ').toStdString();
        EXPECT_EQ(command.action, row.action) << name;
        // For rejected lines only the action is compared; the parsed fields are not checked.
        if (row.action != RenderCommandLine::Action::onboarding)
            continue;
        EXPECT_EQ(command.onboarding.path, row.path) << name;
        EXPECT_EQ(command.onboarding.dark, row.dark) << name;
        EXPECT_EQ(command.onboarding.page, row.page) << name;
    }
}

// Runs the real binary three times into a scratch folder and checks that each run writes a
// picture, that page and appearance change it, and that the shared settings file is still absent
// afterwards.
TEST(RenderOnboarding, DrawsThePageAtTwiceItsSizeAndLeavesTheUsersFilesAlone)
{
    QTemporaryDir scratch;
    const QString settings = SharedStore::store().filePath();
    // The settings file must be absent before the runs; otherwise the last check could not tell
    // whether a run created it.
    ASSERT_FALSE(QFileInfo::exists(settings));
    const QStringList runs[] = {
        {QStringLiteral("page=0")},
        {QStringLiteral("page=3")},
        {QStringLiteral("page=3"), QStringLiteral("dark")},
    };
    QList<QImage> images;
    for (const QStringList& arguments : runs) {
        // Each run gets its own file named after its arguments, e.g. "page=3-dark.png".
        const QString path = scratch.filePath(arguments.join('-') + QStringLiteral(".png"));
        QProcess process;
        process.start(meravox(), QStringList {QStringLiteral("--render-onboarding"), path} + arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        // 1120 by 1040 pixels, which is twice a 560 by 520 page.
        EXPECT_EQ(image.size(), QSize(1120, 1040));
        images.append(image);
    }
    // Page 0 differs from page 3, and light page 3 differs from dark page 3, so both the page and
    // the dark option change the drawing.
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
    EXPECT_FALSE(QFileInfo::exists(settings)) << "the harness wrote the user's settings";

    // Without a path the picture goes to the temporary folder.
    QProcess process;
    // The child inherits the environment with TMPDIR set to the scratch folder, so the picture
    // written without a path lands where this test can find it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), scratch.path());
    process.setProcessEnvironment(environment);
    process.start(meravox(), {QStringLiteral("--render-onboarding")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(scratch.filePath(QStringLiteral("mvx-onboarding.png"))));
}
