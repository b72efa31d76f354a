#include "kit/store/BackendConfiguration.h"
#include "LogCapture.h"
#include "kit/store/SharedStore.h"

#include <gtest/gtest.h>

TEST(BackendConfiguration, AddressMustBeHttpsOrLoopback)
{
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://abc.example.co", true},
        {"http://127.0.0.1:54321", true},
        {"http://localhost:8080/base", true},
        {"http://[::1]:9000", true},
        {"http://127.1.2.3", true},
        {"http://example.com", false},
        {"http://127.0.0.1.example.com", false},
        {"http://10.0.0.5", false},
        {"ftp://127.0.0.1", false},
        {"https://", false},
        {"http://127.0.0.256", false},
        {"file:///etc/passwd", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackendConfiguration::isAcceptableURL(QUrl(QString::fromLatin1(c.url))), c.accepted) << c.url;

    SharedStore::store().setString(SharedStore::Key::backendURL.key(), QStringLiteral("http://127.0.0.1:4000"));
    SharedStore::store().setString(SharedStore::Key::backendAnonKey.key(), QStringLiteral("anon-test"));
    const BackendConfiguration configured = BackendConfiguration::load();
    EXPECT_EQ(configured.url, QUrl(QStringLiteral("http://127.0.0.1:4000")));
    EXPECT_EQ(configured.anonKey, QStringLiteral("anon-test"));
    EXPECT_TRUE(configured.isConfigured());

    // A rejected override falls back to the build's default, never to the unsafe address.
    SharedStore::store().setString(SharedStore::Key::backendURL.key(), QStringLiteral("http://backend.example.com"));
    EXPECT_NE(BackendConfiguration::load().url.host(), QStringLiteral("backend.example.com"));

    // The rejection is logged without the credentials, query or fragment the address carried.
    LogCapture log;
    SharedStore::store().setString(SharedStore::Key::backendURL.key(),
        QStringLiteral("http://alice:hunter2@backend.example.net/v1?apikey=k3y#t0ken"));
    EXPECT_NE(BackendConfiguration::load().url.host(), QStringLiteral("backend.example.net"));
    const QString logged = log.lines().join(u'\n');
    EXPECT_TRUE(logged.contains(QStringLiteral("http://backend.example.net/v1"))) << logged.toStdString();
    for (const char* secret : {"alice", "hunter2", "apikey", "k3y", "t0ken"})
        EXPECT_FALSE(logged.contains(QLatin1String(secret))) << secret;
}
