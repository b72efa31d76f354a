// The launch decision, as the program the user runs.
#include "TestHome.h"

#include "kit/store/SettingsKeys.h"
#include "kit/store/SharedStore.h"

#include <QProcess>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString meravox()
{
    // Path of the built program under the test home's bin directory.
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
    // Each row sets or removes the onboarding flag in the shared store, starts the program and
    // reads its merged output.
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
        // Polls for up to 20 seconds, appending output to log, and stops early when the text shows
        // or the program has exited; later calls search the whole log so far.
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
        // In the finished row the setup line never appears, so this wait runs until exit or the
        // 20-second limit.
        EXPECT_EQ(logged("Meravox: setup shown"), row.opens) << log.constData();

        // Quitting with the setup still open does not count as finishing it.
        EXPECT_EQ(QProcess::execute(meravox(), {QStringLiteral("--quit")}), 0);
        // The second run with --quit must exit with 0 and the first program must end within 10
        // seconds.
        EXPECT_TRUE(program.waitForFinished(10000));
        // Read from the file, as the next launch will.
        const QSettings file(SharedStore::store().filePath(), QSettings::IniFormat);
        // A removed flag must read back as false, through value_or.
        EXPECT_EQ(
            file.value(QStringLiteral("mvx_mac_onboardingComplete"), false).toBool(), row.complete.value_or(false));
    }
}
