// `mvx-test-browser URL`: fetches URL without following its redirect, then runs
// `meravox LOCATION` with the redirect's target, as a desktop does with a meravox:// link.
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QUrl>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1])));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    int status = 1;
    QObject::connect(reply, &QNetworkReply::finished, &app, [&] {
        const QByteArray location = reply->rawHeader("Location");
        if (!location.isEmpty())
            status = QProcess::execute(QStringLiteral(MERAVOX_PROGRAM), {QString::fromUtf8(location)});
        else
            std::fprintf(stderr, "mvx-test-browser: no redirect from the page\n");
        QCoreApplication::exit(status);
    });
    return QCoreApplication::exec();
}
