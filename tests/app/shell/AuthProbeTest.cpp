// `meravox --auth-probe` against the fake backend, with a browser that follows the sign-in page's
// redirect and hands the link back through `meravox`, on a private X server.
#include "CloudTestFixture.h"
#include "ExternalTool.h"
#include "TestHome.h"

#include "app/shell/AuthProbe.h"
#include "platform/X11TestDisplay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrlQuery>

#include <gtest/gtest.h>

// Qt opens links through xdg-open on X11, so the probe needs a display.
static const bool displayStarted = X11TestDisplay::start();

namespace {

// exitCode stays -1 unless the probe ends normally within the timeout. out and err are filled in
// either case, so a failing assertion can still print what the probe said.
struct ProbeRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Points xdg-open at the test browser, so the link the probe opens is fetched by the browser and
// passed back to meravox. Then runs the probe and collects its exit code and output.
ProbeRun runProbe()
{
    // The probe's PATH leads to the test browser under the name the desktop's opener has.
    const QString bin = TestHome::path() + QStringLiteral("/browser-bin");
    // mkpath and link are not checked: on a second run in the same home the link already exists,
    // QFile::link fails, and the earlier link is used.
    QDir().mkpath(bin);
    QFile::link(QStringLiteral(MERAVOX_TEST_BROWSER), bin + QStringLiteral("/xdg-open"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    // With these desktop-identifying variables gone, nothing steers the link opener towards a
    // desktop-specific program, so the xdg-open found first on PATH is the one reached.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        environment.remove(QString::fromLatin1(name));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(TestHome::binaryPath(QStringLiteral("bin/meravox")), {QStringLiteral("--auth-probe")});
    ProbeRun run;
    // A probe that hangs past 60 s or crashes is killed and keeps exit code -1. Its output is read
    // afterwards in both branches.
    if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit)
        run.exitCode = probe.exitCode();
    else
        probe.kill();
    run.out = QString::fromUtf8(probe.readAllStandardOutput());
    run.err = QString::fromUtf8(probe.readAllStandardError());
    return run;
}

} // namespace

class AuthProbeTest : public CloudTest {
protected:
    // The order matters: a missing tool skips the test, a dead display fails it, and only then is
    // the cloud fixture set up.
    void SetUp() override
    {
        REQUIRE_TEST_TOOLS(X11TestDisplay::missingTools());
        ASSERT_TRUE(displayStarted && X11TestDisplay::isRunning()) << X11TestDisplay::unavailableReason().toStdString();
        CloudTest::SetUp();
    }
};

TEST(AuthProbeRedaction, RemovesTheCodeTheStateAndAnyFragment)
{
    // Each row is an input and its expected redaction. code and state are dropped while error
    // parameters survive, a fragment is removed whole, and a repeated code is removed every time.
    const std::pair<const char*, const char*> rows[] = {
        {"meravox://auth-callback?code=secret&state=s1", "meravox://auth-callback"},
        {"meravox://auth-callback?state=s&code=c&error=access_denied&error_description=No+way",
            "meravox://auth-callback?error=access_denied&error_description=No+way"},
        {"meravox://auth-callback#access_token=t&refresh_token=r", "meravox://auth-callback"},
        {"meravox://auth-callback?code=a&code=b", "meravox://auth-callback"},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(
            AuthProbe::redacted(QUrl(QString::fromLatin1(in))).toString(QUrl::FullyEncoded), QString::fromLatin1(out))
            << in;
}

TEST_F(AuthProbeTest, OpensTheGoogleSignInAndReportsTheCallbackWithoutItsSecrets)
{
    const ProbeRun run = runProbe();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("application id: com.tamsel.meravox"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("can start: yes"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("did start: yes"))) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("RESULT: callback=meravox://auth-callback\n")))
        << run.err.toStdString();

    // Exactly one authorize page must have been requested, and it must ask for the google
    // provider.
    const auto pages = backend.requests(FakeBackend::Call::authAuthorize);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].query.value(QStringLiteral("provider")), QStringLiteral("google"));
    // The code was only reported, never exchanged, and appears nowhere in the output.
    EXPECT_TRUE(backend.requests(FakeBackend::Call::authTokenPKCE).empty());
    EXPECT_FALSE((run.out + run.err).contains(QStringLiteral("code=")));
    // Even the PKCE challenge sent to the authorize page must not leak into the probe's output.
    EXPECT_FALSE((run.out + run.err).contains(pages[0].query.value(QStringLiteral("code_challenge"))));
}

TEST_F(AuthProbeTest, WithoutABackendItReportsTheError)
{
    // An ftp URL and an empty key leave no usable backend. The probe must still exit with 0,
    // report that it cannot start, print an AuthError result, and never request the authorize
    // page.
    setSetting(SharedStore::Key::backendURL, QStringLiteral("ftp://nowhere.example"));
    setSetting(SharedStore::Key::backendAnonKey, QString());
    const ProbeRun run = runProbe();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("can start: no"))) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("RESULT: ERROR domain=AuthError code="))) << run.err.toStdString();
    EXPECT_TRUE(backend.requests(FakeBackend::Call::authAuthorize).empty());
}
