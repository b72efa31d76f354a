// The session in a real Secret Service: a private D-Bus session with its own unlocked
// gnome-keyring-daemon, and the program run twice as separate processes.
#include "AccountTestFixture.h"
#include "ExternalTool.h"

#include <QLibrary>
#include <QProcess>

using Call = FakeBackend::Call;

TEST_F(AccountTest, SessionSurvivesRestartInTheSecretService)
{
    REQUIRE_TEST_TOOLS(missingTools(
        {QStringLiteral("dbus-run-session"), QStringLiteral("dbus-send"), QStringLiteral("gnome-keyring-daemon")}));
    REQUIRE_TEST_TOOLS(QLibrary(QStringLiteral("secret-1"), 0).load()
            ? QString()
            : QStringLiteral("libsecret-1-0 is not installed (scripts/install-deps installs it)"));

    backend.setOAuthUser(FakeBackend::authUser(QStringLiteral("google"), QStringLiteral("abebe@example.com"),
        {{QStringLiteral("full_name"), QStringLiteral("Abebe Kebede")}}));
    const QString home = TestHome::path();
    // No service activation: only the daemon started below may answer for the secrets.
    QFile config(home + QStringLiteral("/bus.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=%1</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                     .arg(home + QStringLiteral("/runtime"))
                     .toUtf8());
    config.close();
    QFile script(home + QStringLiteral("/session.sh"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(R"(set -u
printf '%s' "$KEYRING_PASSWORD" | gnome-keyring-daemon --foreground --unlock --components=secrets >"$HOME/keyring.log" 2>&1 &
keyring=$!
trap 'kill $keyring 2>/dev/null' EXIT
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
  tries=$((tries + 1))
  [ "$tries" -lt 200 ] || { echo "the secret service did not start" >&2; cat "$HOME/keyring.log" >&2; exit 3; }
  sleep 0.05
done
"$PROBE" signin || exit 4
"$PROBE" restore || exit 5
"$PROBE" signout || exit 6
"$PROBE" restore || exit 7
)");
    script.close();

    QProcess session;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("PROBE"), QStringLiteral(MERAVOX_KEYRING_PROBE));
    env.insert(QStringLiteral("KEYRING_PASSWORD"), QStringLiteral("test-keyring-password"));
    session.setProcessEnvironment(env);
    session.setProcessChannelMode(QProcess::MergedChannels);
    session.start(QStringLiteral("dbus-run-session"),
        {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--"), QStringLiteral("sh"),
            script.fileName()});
    ASSERT_TRUE(session.waitForFinished(120'000));
    const QString output = QString::fromUtf8(session.readAll());
    ASSERT_EQ(session.exitCode(), 0) << output.toStdString();

    // Each run as the next one finds it: signed in, kept across the restart, signed out for good.
    QStringList steps;
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral(": account=")))
            steps << line;
    EXPECT_EQ(steps,
        QStringList({QStringLiteral("signin: account=google store=keyring"),
            QStringLiteral("restore: account=google email=abebe@example.com name=Abebe token=yes store=keyring"),
            QStringLiteral("signout: account=anonymous email= name= token=yes store=keyring"),
            QStringLiteral("restore: account=anonymous email= name= token=yes store=keyring")}))
        << output.toStdString();
    // The restarts used the kept sessions: sign-ups only on the first run and after signing out,
    // and the Google session was confirmed with the service, then ended there.
    EXPECT_EQ(backend.requests(Call::authSignup).size(), 2u);
    const QStringList tokens = backend.issuedAuthTokens();
    ASSERT_EQ(tokens.size(), 6);
    const QString google = tokens.at(2);
    const auto confirmations = backend.requests(Call::authUser);
    ASSERT_GE(confirmations.size(), 2u);
    EXPECT_EQ(confirmations[1].header(QStringLiteral("authorization")), QStringLiteral("Bearer ") + google);
    EXPECT_EQ(confirmations.back().header(QStringLiteral("authorization")), QStringLiteral("Bearer ") + tokens.at(4));
    EXPECT_FALSE(backend.isAuthSessionLive(google));

    // The keyring wrote its file, encrypted; no token is on disk or in what the runs printed.
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/data/keyrings/login.keyring")));
    EXPECT_EQ(filesContaining(home, tokens), QStringList());
    for (const QString& token : tokens)
        EXPECT_FALSE(output.contains(token)) << "printed: " << token.toStdString();
}
