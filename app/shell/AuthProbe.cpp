/*
 * Runs the sign-in round trip as a command-line check. It claims the single-instance socket before
 * the GUI application exists, listens on it, builds the sign-in page address, opens it in the
 * browser, and runs the event loop until a matching callback link arrives or the wait ends.
 * Results go out as lines on standard output and a RESULT line on standard error; every path
 * returns 0, so a caller reads the printed lines rather than the exit code.
 */
#include "app/shell/AuthProbe.h"

#include "app/platform/SingleInstance.h"
#include "cloud/auth/AuthClient.h"
#include "cloud/auth/SessionStore.h"
#include "kit/store/InterfaceLanguage.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QTimer>
#include <QUrlQuery>

#include <chrono>
#include <cstdio>

namespace {

// Also printed in the timeout message, where count() gives 10.
constexpr auto callbackWait = std::chrono::minutes(10);

void printError(const QString& domain, int code, const QString& description)
{
    std::fprintf(
        stderr, "RESULT: ERROR domain=%s code=%d description=%s\n", qPrintable(domain), code, qPrintable(description));
}

void printLine(const char* name, bool value)
{
    std::printf("%s: %s\n", name, value ? "yes" : "no");
    // Flushed at once so each line is out even while the event loop later waits.
    std::fflush(stdout);
}

} // namespace

namespace AuthProbe {

QUrl redacted(const QUrl& callback)
{
    QUrl url = callback;
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("code"));
    query.removeAllQueryItems(QStringLiteral("state"));
    // An empty query becomes a null string, so the printed link ends without a bare '?' once code
    // and state are gone.
    url.setQuery(query.isEmpty() ? QString() : query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    // An implicit-flow redirect would carry its tokens here.
    url.setFragment(QString());
    return url;
}

int run(int argc, char* argv[])
{
    std::printf("application id: %s\n", applicationId);
    std::fflush(stdout);

    // The link comes back to whichever Meravox holds the instance, so this one must.
    SingleInstance instance;
    // Claimed before the QGuiApplication exists; on failure it still prints both "no" lines, so
    // the output always has the same shape.
    const SingleInstance::Claim claim = instance.claim();
    if (claim != SingleInstance::Claim::claimed) {
        printLine("can start", false);
        printLine("did start", false);
        printError(QStringLiteral("meravox.auth-probe"), 1,
            claim == SingleInstance::Claim::heldElsewhere
                ? QStringLiteral("Meravox is running and would receive the sign-in link: quit it first.")
                : QStringLiteral("No private runtime folder for the instance socket."));
        return 0;
    }

    QGuiApplication app(argc, argv);
    InterfaceLanguage::instance().refresh();
    if (!instance.listen()) {
        printLine("can start", false);
        printLine("did start", false);
        printError(QStringLiteral("meravox.auth-probe"), 1, QStringLiteral("Cannot listen for the sign-in link."));
        return 0;
    }

    // Only the sign-in page is made; the store is never written.
    AuthClient client(std::make_shared<SessionStore>());
    const Result<QUrl, AuthError> page = client.authorizeURL(QStringLiteral("google"));
    printLine("can start", bool(page));
    if (!page) {
        printLine("did start", false);
        // The HTTP status is the code when there is one, otherwise the error kind as a number.
        printError(QStringLiteral("AuthError"), page.error().status ? page.error().status : int(page.error().kind),
            page.error().description());
        return 0;
    }
    const bool started = QDesktopServices::openUrl(*page);
    printLine("did start", started);
    if (!started) {
        // When the browser never opened, the pending sign-in is dropped right away instead of
        // waiting.
        client.forgetPendingSignIn();
        printError(
            QStringLiteral("meravox.auth-probe"), 2, QStringLiteral("Couldn't open the web browser for sign-in."));
        return 0;
    }

    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &app, [] {
        printError(QStringLiteral("meravox.auth-probe"), 3,
            QStringLiteral("No sign-in link arrived within %1 minutes.").arg(callbackWait.count()));
        QCoreApplication::quit();
    });
    QObject::connect(&instance, &SingleInstance::requestReceived, &app, [](const InstanceRequest& request) {
        // Links with another scheme or host, and requests of other kinds, are ignored and the wait
        // goes on.
        if (request.kind != InstanceRequest::Kind::openUrl || request.url.scheme() != QLatin1String("meravox")
            || request.url.host() != QLatin1String("auth-callback"))
            return;
        std::fprintf(stderr, "RESULT: callback=%s\n", redacted(request.url).toEncoded().constData());
        QCoreApplication::quit();
    });
    // Started only after both handlers are connected, so neither outcome can be missed.
    deadline.start(callbackWait);
    QGuiApplication::exec();
    // Reached after a callback or the timeout alike; the pending sign-in is dropped, so the code
    // is never exchanged.
    client.forgetPendingSignIn();
    return 0;
}

} // namespace AuthProbe
