#pragma once

#include "CloudTestFixture.h"
#include "TestHome.h"

#include "cloud/auth/AuthService.h"
#include "cloud/auth/SessionStore.h"

#include <QCoroNetworkReply>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdlib>
#include <memory>

// Every account test talks to the fake backend with no secret service on the session bus, so
// the session stays in the store's memory and nothing reaches the developer's real keyring.
class AccountTest : public CloudTest {
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        isolateFromDesktopKeyring();
        store = std::make_shared<SessionStore>();
        service = std::make_unique<AuthService>(store);
        service->setBrowserOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }

    void TearDown() override
    {
        service.reset();
        CloudTest::TearDown();
    }

    // A bus address nobody listens on: QtKeychain's calls fail at once, whatever the developer's
    // desktop runs.
    static void isolateFromDesktopKeyring()
    {
        const QByteArray address = "unix:path=" + QFile::encodeName(TestHome::path()) + "/runtime/no-bus";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
        for (const char* name : {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "DESKTOP_SESSION", "KDE_SESSION_VERSION"})
            ::unsetenv(name);
    }

    // A session the server issued earlier, left in the store as by a previous run.
    QJsonObject seedStoredSession(const QJsonObject& user)
    {
        const QJsonObject session = backend.issueAuthSession(user);
        runTask(store->save(QJsonDocument(session).toJson(QJsonDocument::Compact)));
        return session;
    }

    // What the browser does with the sign-in page: the fake service grants at once and redirects
    // to the callback, which the test then hands over as the desktop would.
    static QUrl browse(const QUrl& page)
    {
        auto fetch = [](QUrl url) -> QCoro::Task<QUrl> {
            QNetworkAccessManager manager;
            QNetworkRequest request(url);
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            std::unique_ptr<QNetworkReply> reply(manager.get(request));
            co_await reply.get();
            co_return QUrl::fromEncoded(reply->rawHeader("Location"));
        };
        return runTask(fetch(page));
    }

    QString lastAccessToken() const
    {
        const QStringList tokens = backend.issuedAuthTokens();
        return tokens.size() >= 2 ? tokens.at(tokens.size() - 2) : QString();
    }

    QString storedAccessToken()
    {
        const std::optional<QByteArray> data = runTask(store->load());
        return data ? QJsonDocument::fromJson(*data).object().value(QStringLiteral("access_token")).toString()
                    : QString();
    }

    // Signs in with Google through the browser and the callback.
    void signInWithGoogle()
    {
        opened.clear();
        QCoro::Task<> signingIn = service->signIn(QStringLiteral("google"));
        ASSERT_EQ(opened.size(), 1u);
        ASSERT_TRUE(runTask(service->handleCallbackURL(browse(opened.front()))));
        runTask(std::move(signingIn));
        ASSERT_EQ(service->account(), AccountKind::google()) << service->lastError().toStdString();
    }

    std::shared_ptr<SessionStore> store;
    std::unique_ptr<AuthService> service;
    std::vector<QUrl> opened;
};

// Files under dir whose bytes contain any of the secrets.
inline QStringList filesContaining(const QString& dir, const QStringList& secrets)
{
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        for (const QString& secret : secrets)
            if (bytes.contains(secret.toUtf8()))
                found << file.fileName();
    }
    return found;
}
