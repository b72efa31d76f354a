// `meravox --render-popover`: its arguments, and the program drawing the picture.
#include "TestHome.h"
#include "kit/store/SharedStore.h"
#include "tools/render/RenderCommandLine.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <map>

namespace {

// The outcome of one child run. exitCode stays -1 when the run timed out or did not end normally,
// so a caller can tell that apart from a failing exit code.
struct Rendered {
    int exitCode = -1;
    QString errors;
    QImage image;
};

// Starts the binary with --render-popover, then the output path, then the extra options. Standard
// error and the picture are read only after a normal exit within sixty seconds.
Rendered renderPopover(const QStringList& arguments, const QString& path)
{
    QProcess process;
    process.setProgram(TestHome::binaryPath(QStringLiteral("bin/meravox")));
    process.setArguments(QStringList {QStringLiteral("--render-popover"), path} + arguments);
    process.start();
    Rendered result;
    // A timeout or a crash returns the default result: exit code -1, no error text and a null
    // image.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.errors = QString::fromUtf8(process.readAllStandardError());
    // The image is null when no file was written at the path, for example when its folder does not
    // exist.
    result.image = QImage(path);
    return result;
}

// The quota keys as the settings file holds them; absent keys are missing from the map.
std::map<QString, QString> storedQuota()
{
    // Reads the settings file from disk in INI format, so the check sees exactly what a run left
    // there.
    QSettings file(SharedStore::store().filePath(), QSettings::IniFormat);
    std::map<QString, QString> result;
    // Checks six quota keys and puts into the map only those present, so a missing key stays
    // distinguishable from a key with an empty value.
    for (const char* key : {SharedStore::Key::quotaTier.name, SharedStore::Key::quotaLimitSeconds.name,
             SharedStore::Key::quotaRemainingSeconds.name, SharedStore::Key::quotaBestAllowed.name,
             SharedStore::Key::quotaCreditSeconds.name, SharedStore::Key::quotaUpdatedAt.name}) {
        if (file.contains(QString::fromLatin1(key)))
            result[QString::fromLatin1(key)] = file.value(QString::fromLatin1(key)).toString();
    }
    return result;
}

// Samples every fourth pixel in each direction, about one pixel in sixteen, and averages HSL
// lightness, where 0 is black and 1 is white. An empty image gives 0.
double meanLightness(const QImage& image)
{
    double sum = 0;
    int samples = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            sum += QColor(image.pixel(x, y)).lightnessF();
            ++samples;
        }
    }
    return samples > 0 ? sum / samples : 0;
}

} // namespace

// Without a path, the default /tmp/mvx-popover.png is used. A bare option word such as "dark" is
// then read as an option, not as a file name.
TEST(RenderPopoverCommandLine, ReadsItsArguments)
{
    struct Row {
        QStringList arguments;
        RenderCommandLine::Action action;
        QString path;
        bool dark;
        bool sample;
        std::optional<qint64> quota;
    };
    const QString fallback = QStringLiteral("/tmp/mvx-popover.png");
    const Row rows[] = {
        {{QStringLiteral("--render-popover")}, RenderCommandLine::Action::popover, fallback, false, false, {}},
        {{QStringLiteral("--render-popover"), QStringLiteral("/x/p.png"), QStringLiteral("dark"),
             QStringLiteral("sample"), QStringLiteral("quota=120")},
            RenderCommandLine::Action::popover, QStringLiteral("/x/p.png"), true, true, 120},
        // Without a path the first word is an option, not a file name.
        {{QStringLiteral("--render-popover"), QStringLiteral("dark")}, RenderCommandLine::Action::popover, fallback,
            true, false, {}},
        {{QStringLiteral("--render-popover"), QStringLiteral("quota=0")}, RenderCommandLine::Action::popover, fallback,
            false, false, 0},
        {{QStringLiteral("--render-popover"), QStringLiteral("quota=ten")}, RenderCommandLine::Action::invalid,
            fallback, false, false, {}},
        {{QStringLiteral("--render-popover"), QStringLiteral("quota=-5")}, RenderCommandLine::Action::invalid, fallback,
            false, false, {}},
        {{QStringLiteral("--render-popover"), QStringLiteral("a.png"), QStringLiteral("b.png")},
            RenderCommandLine::Action::invalid, QStringLiteral("a.png"), false, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(QLatin1Char(' ')).toStdString());
        const RenderCommandLine command
            = RenderCommandLine::parse(QStringList {QStringLiteral("meravox")} + row.arguments);
        EXPECT_EQ(command.action, row.action);
        // Rejected lines must carry error text. Their other fields are not compared.
        if (row.action == RenderCommandLine::Action::invalid) {
            EXPECT_FALSE(command.errorText.isEmpty());
            continue;
        }
        EXPECT_EQ(command.popover.path, row.path);
        EXPECT_EQ(command.popover.dark, row.dark);
        EXPECT_EQ(command.popover.sample, row.sample);
        // quota=0 gives an optional that holds 0. A line without quota leaves the optional empty.
        // Non-numeric and negative values make the line invalid.
        EXPECT_EQ(command.popover.quota, row.quota);
    }
}

TEST(RenderPopover, WritesThePictureAtTwiceTheSizeAndLeavesTheStoredQuotaAlone)
{
    // A snapshot of another day, with keys absent that the picture's snapshot sets.
    SettingsStore& store = SharedStore::store();
    // Seeds three of the six quota keys and the UI language, so the snapshot below holds exactly
    // three entries.
    store.setString(SharedStore::Key::quotaTier.key(), QStringLiteral("free"));
    store.setInt(SharedStore::Key::quotaCreditSeconds.key(), 45);
    store.setString(SharedStore::Key::quotaUpdatedAt.key(), QStringLiteral("2026-01-02T03:04:05.000Z"));
    store.setString(SharedStore::Key::uiLanguage.key(), QStringLiteral("am"));
    const auto before = storedQuota();
    ASSERT_EQ(before.size(), 3u);

    const QString dir = TestHome::path();
    // Three runs: the default light picture, the sample with a 120-second quota, and the dark
    // picture.
    const Rendered plain = renderPopover({}, dir + QStringLiteral("/plain.png"));
    const Rendered quota
        = renderPopover({QStringLiteral("sample"), QStringLiteral("quota=120")}, dir + QStringLiteral("/quota.png"));
    const Rendered dark = renderPopover({QStringLiteral("dark")}, dir + QStringLiteral("/dark.png"));

    for (const Rendered* rendered : {&plain, &quota, &dark}) {
        EXPECT_EQ(rendered->exitCode, 0) << rendered->errors.toStdString();
        // 680 by 860 pixels, which is twice a 340 by 430 popover.
        EXPECT_EQ(rendered->image.size(), QSize(680, 860));
    }
    // The quota given on the command line must not reach the settings file. The three seeded
    // values must stay and the absent keys must stay absent.
    EXPECT_EQ(storedQuota(), before);
    // The chip and the transcript made it into the picture; the dark one is dark.
    EXPECT_NE(plain.image, quota.image);
    // The dark picture must average below 0.3 lightness and the light one above 0.7.
    EXPECT_LT(meanLightness(dark.image), 0.3);
    EXPECT_GT(meanLightness(plain.image), 0.7);
}

TEST(RenderPopover, FailsWithAMessageWhenThePictureCannotBeWritten)
{
    const Rendered rendered
        = renderPopover({QStringLiteral("quota=60")}, TestHome::path() + QStringLiteral("/missing/folder/p.png"));
    EXPECT_NE(rendered.exitCode, 0);
    // A code of -1 would mean a timeout or crash. The run must end normally with its own failing
    // code and name the path in its error text.
    EXPECT_NE(rendered.exitCode, -1) << "it ended normally";
    EXPECT_TRUE(rendered.errors.contains(QStringLiteral("missing/folder/p.png"))) << rendered.errors.toStdString();
    // The quota=60 run must leave no quota key in the settings file.
    EXPECT_TRUE(storedQuota().empty()) << "the balance went into the run's own copy only";
}
