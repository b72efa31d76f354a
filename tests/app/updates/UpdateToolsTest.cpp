// The release tools as a release manager and a script use them: meravox-feedsign makes a key and
// signs a feed; mvxtool update-check reads it back from a server on loopback.
#include "FeedServer.h"
#include "RunTask.h"
#include "TestHome.h"
#include "app/updates/UpdateCheck.h"
#include "kit/store/SharedStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

ToolRun run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(TestHome::binaryPath(QStringLiteral("bin/") + program), args);
    const bool finished = process.waitForFinished(60'000);
    EXPECT_TRUE(finished) << qPrintable(program);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(UpdateTools, FeedsignSignsWhatTheServiceAccepts)
{
    const QString dir = TestHome::path();
    const QString key = dir + QStringLiteral("/feed.key");
    const QString feedPath = dir + QStringLiteral("/feed.json");
    const ToolRun keygen = run(QStringLiteral("meravox-feedsign"), {QStringLiteral("keygen"), key});
    ASSERT_EQ(keygen.status, 0) << qPrintable(keygen.err);
    const QByteArray publicKey = keygen.out.trimmed().toLatin1();
    EXPECT_EQ(int(QFile::permissions(key) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther)), 0);
    // A second keygen must not overwrite the key every installed copy trusts.
    const QByteArray keyBytes = read(key);
    EXPECT_EQ(run(QStringLiteral("meravox-feedsign"), {QStringLiteral("keygen"), key}).status, 1);
    EXPECT_EQ(read(key), keyBytes);
    EXPECT_EQ(run(QStringLiteral("meravox-feedsign"), {QStringLiteral("public-key"), key}).out.trimmed().toLatin1(),
        publicKey);

    const QByteArray feed = FeedServer::feed({{QStringLiteral("9.0.0")}});
    ASSERT_TRUE(write(feedPath, feed));
    ASSERT_EQ(run(QStringLiteral("meravox-feedsign"), {QStringLiteral("sign"), key, feedPath}).status, 0);
    const QByteArray signature = read(feedPath + QStringLiteral(".sig"));
    EXPECT_TRUE(signature.endsWith('\n'));
    EXPECT_EQ(signature.count('\n'), 1);
    EXPECT_EQ(
        run(QStringLiteral("meravox-feedsign"), {QStringLiteral("verify"), QString::fromLatin1(publicKey), feedPath})
            .status,
        0);

    FeedServer server;
    server.setFeedOnly(feed);
    server.setSignature(signature);
    const auto accepted
        = runTask(UpdateCheck::run({server.feedURL(), publicKey}, *AppVersion::parse(QStringLiteral("1.0"))));
    ASSERT_TRUE(accepted.ok()) << qPrintable(accepted.error().description());
    EXPECT_TRUE(accepted->available);

    // Edited after signing: both the tool and the service refuse it.
    ASSERT_TRUE(write(feedPath, QByteArray(feed).replace("9.0.0", "9.0.1")));
    EXPECT_EQ(
        run(QStringLiteral("meravox-feedsign"), {QStringLiteral("verify"), QString::fromLatin1(publicKey), feedPath})
            .status,
        1);
    server.setFeedOnly(read(feedPath));
    EXPECT_EQ(runTask(UpdateCheck::run({server.feedURL(), publicKey}, *AppVersion::parse(QStringLiteral("1.0"))))
                  .error()
                  .kind,
        UpdateError::Kind::badSignature);
}

TEST(UpdateTools, MvxtoolReportsInOneLine)
{
    FeedServer server;
    SharedStore::store().setString(SharedStore::Key::updatePublicKey.key(), QString::fromLatin1(server.publicKey()));
    const QString feed = server.feedURL().toString();
    const QString current = QStringLiteral(MERAVOX_VERSION);

    server.publish(FeedServer::feed({{QStringLiteral("999.0.0")}, {QStringLiteral("0.0.1")}}));
    ToolRun r = run(QStringLiteral("mvxtool"), {QStringLiteral("update-check"), QStringLiteral("--feed"), feed});
    EXPECT_EQ(r.status, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out, QStringLiteral("current=%1 latest=999.0.0 available=yes\n").arg(current));

    server.publish(FeedServer::feed({{QStringLiteral("0.0.1")}}));
    r = run(QStringLiteral("mvxtool"), {QStringLiteral("update-check"), QStringLiteral("--feed"), feed});
    EXPECT_EQ(r.out, QStringLiteral("current=%1 latest=0.0.1 available=no\n").arg(current));

    FeedServer stranger;
    server.setSignature(stranger.sign(FeedServer::feed({{QStringLiteral("999.0.0")}})));
    server.setFeedOnly(FeedServer::feed({{QStringLiteral("999.0.0")}}));
    r = run(QStringLiteral("mvxtool"), {QStringLiteral("update-check"), QStringLiteral("--feed"), feed});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty());
    // The diagnostic log may come first; the error is the last line.
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("mvxtool: The list of updates has a wrong signature, so it was ignored."))
        << qPrintable(r.err);

    // The feed address follows the backend's rule.
    r = run(QStringLiteral("mvxtool"),
        {QStringLiteral("update-check"), QStringLiteral("--feed"), QStringLiteral("http://example.org/feed.json")});
    EXPECT_EQ(r.status, 2);
}

} // namespace
