// `account-keyring-probe signin|restore|signout`: one launch of the program's account handling against
// the backend in the settings and the session bus in the environment. Prints what the account
// view would show and where the session is kept, never a token.
#include "cloud/auth/AuthService.h"
#include "kit/log/Log.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdio>
#include <memory>

namespace {

// The browser's part: the sign-in page answers with a redirect to the callback.
QCoro::Task<QUrl> follow(QUrl page)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(page);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    co_await reply.get();
    co_return QUrl::fromEncoded(reply->rawHeader("Location"));
}

QCoro::Task<int> run(QString step)
{
    auto store = std::make_shared<SessionStore>();
    AuthService auth(store);
    co_await auth.restoreSession();
    if (step == QStringLiteral("signin")) {
        QUrl page;
        auth.setBrowserOpener([&page](const QUrl& url) {
            page = url;
            return true;
        });
        QCoro::Task<> signingIn = auth.signIn(QStringLiteral("google"));
        const QUrl callback = co_await follow(page);
        co_await auth.handleCallbackURL(callback);
        co_await std::move(signingIn);
    } else if (step == QStringLiteral("signout")) {
        co_await auth.signOut();
    }
    const QString token = co_await auth.accessToken();
    const QString line = QStringLiteral("%1: account=%2").arg(step, auth.account().name())
        + (step != QStringLiteral("signin") ? QStringLiteral(" email=%1 name=%2 token=%3")
                                                  .arg(auth.accountEmail(), auth.displayName(),
                                                      token.isEmpty() ? QStringLiteral("no") : QStringLiteral("yes"))
                                            : QString())
        + QStringLiteral(" store=%1").arg(store->isMemoryOnly() ? QStringLiteral("memory") : QStringLiteral("keyring"));
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
    if (!auth.lastError().isEmpty())
        std::fprintf(stderr, "error: %s\n", auth.lastError().toUtf8().constData());
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Log::install();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QStringList steps {QStringLiteral("signin"), QStringLiteral("restore"), QStringLiteral("signout")};
    if (args.size() != 2 || !steps.contains(args[1])) {
        std::fprintf(stderr, "usage: account-keyring-probe signin|restore|signout\n");
        return 2;
    }
    return QCoro::waitFor(run(args[1]));
}
