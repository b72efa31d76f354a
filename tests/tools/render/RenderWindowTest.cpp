// `meravox --render-window`: its arguments, and the picture drawn without touching the user's files.
#include "TestHome.h"
#include "kit/store/SharedStore.h"
#include "tools/render/RenderCommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A tab name is required and "popover" is not one. Path, dark and sample are optional after the
// tab, and a second path makes the line invalid.
TEST(RenderWindowCommandLine, ReadsItsArguments)
{
    struct Row {
        QStringList arguments;
        RenderCommandLine::Action action;
        QString tab;
        QString path;
        bool dark;
        bool sample;
    };
    const Row rows[] = {
        {{"--render-window", "dictate"}, RenderCommandLine::Action::window, "dictate", {}, false, false},
        {{"--render-window", "history", "/x/w.png", "dark", "sample"}, RenderCommandLine::Action::window, "history",
            "/x/w.png", true, true},
        {{"--render-window", "impact", "sample"}, RenderCommandLine::Action::window, "impact", {}, false, true},
        {{"--render-window"}, RenderCommandLine::Action::invalid, {}, {}, false, false},
        {{"--render-window", "popover"}, RenderCommandLine::Action::invalid, {}, {}, false, false},
        {{"--render-window", "account", "/x/w.png", "/y.png"}, RenderCommandLine::Action::invalid, {}, {}, false,
            false},
    };
    for (const Row& row : rows) {
        const RenderCommandLine command = RenderCommandLine::parse(QStringList {"meravox"} + row.arguments);
        const std::string name = row.arguments.join(' ').toStdString();
        EXPECT_EQ(command.action, row.action) << name;
        // For rejected lines only the action is compared.
        if (row.action != RenderCommandLine::Action::window)
            continue;
        EXPECT_EQ(command.window.tab, row.tab) << name;
        EXPECT_EQ(command.window.path, row.path) << name;
        EXPECT_EQ(command.window.dark, row.dark) << name;
        EXPECT_EQ(command.window.sample, row.sample) << name;
    }
}

// Renders eight mixes of tab and option into a scratch folder, all at 1800 by 1240. It then
// compares chosen pairs and checks that no settings were written.
TEST(RenderWindow, DrawsEachTabAtTwiceItsSizeAndLeavesTheUsersFilesAlone)
{
    QTemporaryDir scratch;
    const QString settings = SharedStore::store().filePath();
    // The settings file must be absent first, so the final check can catch a run that creates it.
    ASSERT_FALSE(QFileInfo::exists(settings));
    // The first word of each row is the tab. It goes before the output path, and the remaining
    // words go after it, as the command line expects.
    struct Row {
        QStringList arguments;
    };
    const Row rows[] = {
        {{"dictate", "sample"}},
        {{"dictate", "dark"}},
        {{"impact"}},
        {{"impact", "sample"}},
        {{"history"}},
        {{"history", "sample"}},
        {{"account", "sample"}},
        {{"account"}},
    };
    QList<QImage> images;
    for (const Row& row : rows) {
        // e.g. "dictate-sample.png", so each row gets its own file.
        const QString path = scratch.filePath(row.arguments.join('-') + QStringLiteral(".png"));
        QProcess process;
        process.setProgram(TestHome::binaryPath(QStringLiteral("bin/meravox")));
        process.setArguments(
            QStringList {QStringLiteral("--render-window"), row.arguments.first(), path} + row.arguments.mid(1));
        process.start();
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(1800, 1240));
        images.append(image);
    }
    // Indexes follow the rows: 0 is dictate with sample, 1 is dictate dark, 2 is plain impact, and
    // so on. The dark option and the tab change the picture.
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[0], images[2]);
    // The sample fills the Impact and History tabs, which are otherwise empty.
    EXPECT_NE(images[2], images[3]);
    EXPECT_NE(images[4], images[5]);
    // The sample signs a Google account in from a session kept in memory only.
    EXPECT_NE(images[6], images[7]);
    EXPECT_FALSE(QFileInfo::exists(settings)) << "the harness wrote the user's settings";
    // The settings folder must also be empty or missing, so no other file was left next to where
    // the settings would go.
    EXPECT_TRUE(QDir(QFileInfo(settings).path()).isEmpty() || !QFileInfo::exists(QFileInfo(settings).path()));
}
