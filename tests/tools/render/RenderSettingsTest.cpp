// `meravox --render-window settings PATH [dark]`.
#include "TestHome.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QImage render(const QTemporaryDir& scratch, const QStringList& arguments)
{
    const QString path = scratch.filePath(arguments.join('-') + QStringLiteral(".png"));
    QProcess process;
    process.setProgram(TestHome::binaryPath(QStringLiteral("bin/meravox")));
    process.setArguments(QStringList {QStringLiteral("--render-window"), arguments.first(), path} + arguments.mid(1));
    process.start();
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QImage(path);
}

// How many pixels of the page (right of the sidebar) are the light card colour.
int whitePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = image.width() / 3; x < image.width(); x += 4)
            count += image.pixel(x, y) == qRgb(255, 255, 255);
    return count;
}

} // namespace

TEST(RenderSettings, DrawsTheSettingsPageInBothAppearances)
{
    QTemporaryDir scratch;
    const QImage light = render(scratch, {QStringLiteral("settings")});
    const QImage dark = render(scratch, {QStringLiteral("settings"), QStringLiteral("dark")});
    const QImage account = render(scratch, {QStringLiteral("account")});
    ASSERT_FALSE(light.isNull());
    ASSERT_FALSE(dark.isNull());
    EXPECT_EQ(light.size(), QSize(1800, 1240));
    EXPECT_NE(light, dark);
    EXPECT_NE(light, account);
    // Cards: white in the light appearance, none in the dark one.
    EXPECT_GT(whitePixels(light), 5000);
    EXPECT_LT(whitePixels(dark), whitePixels(light) / 10);
}
