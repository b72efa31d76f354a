// The fake backend as a program: `fake-backend [--port N] [--delay-ms D] [--anon-key K]
// [--transcribe-status S] [--transcript T]` serves until interrupted and prints one line for every
// request it receives (never the audio itself or a token). --delay-ms holds every reply that long,
// as a slow recogniser would; auth calls need the anonymous key K ("local" unless given); with
// --transcribe-status every transcription is answered with that status and {"error": "refused"};
// with --transcript every transcription is answered with the text T (for trying the app by hand).
#include "FakeBackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t interrupted = 0;
void onSignal(int)
{
    interrupted = 1;
}

void print(const FakeBackend::Request& r)
{
    QString line = QStringLiteral("%1 %2 [%3 #%4]").arg(r.method, r.path, FakeBackend::callName(r.call)).arg(r.number);
    for (const char* header : {"x-mvx-platform", "x-mvx-device", "x-mvx-tz", "x-mvx-retry", "prefer", "content-type"})
        if (r.hasHeader(QString::fromLatin1(header)))
            line += QStringLiteral(" %1=%2").arg(QString::fromLatin1(header), r.header(QString::fromLatin1(header)));
    if (r.hasHeader(QStringLiteral("authorization")))
        line += QStringLiteral(" authorization=<%1 chars>").arg(r.header(QStringLiteral("authorization")).size());
    if (r.json) {
        QJsonObject shown = *r.json;
        if (shown.contains(QStringLiteral("audio")))
            shown.insert(QStringLiteral("audio"),
                QStringLiteral("<%1 base64 chars>").arg(shown.value(QStringLiteral("audio")).toString().size()));
        for (const char* secret : {"refresh_token", "auth_code", "code_verifier"})
            if (shown.contains(QLatin1String(secret)))
                shown.insert(QLatin1String(secret),
                    QStringLiteral("<%1 chars>").arg(shown.value(QLatin1String(secret)).toString().size()));
        line += QLatin1Char(' ') + QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact));
    } else if (!r.body.isEmpty()) {
        line += QStringLiteral(" <%1 bytes>").arg(r.body.size());
    }
    if (r.audio)
        line += r.audio->ok() ? QStringLiteral(" audio=%1 samples=%2").arg(r.audio->format).arg(r.audio->samples.size())
                              : QStringLiteral(" audio=%1 undecodable: %2").arg(r.audio->format, r.audio->error);
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    int port = 0;
    int delayMs = 0;
    QString anonKey = QStringLiteral("local");
    int transcribeStatus = 0;
    QString transcript;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--delay-ms") == 0 && i + 1 < argc) {
            delayMs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--anon-key") == 0 && i + 1 < argc) {
            anonKey = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--transcribe-status") == 0 && i + 1 < argc) {
            transcribeStatus = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--transcript") == 0 && i + 1 < argc) {
            transcript = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr,
                "usage: fake-backend [--port N] [--delay-ms D] [--anon-key K] [--transcribe-status S] [--transcript "
                "T]\n");
            return 2;
        }
    }
    FakeBackend backend;
    backend.setDefaultDelay(std::chrono::milliseconds(std::max(delayMs, 0)));
    backend.setAnonKey(anonKey);
    backend.setObserver(print);
    if (transcribeStatus > 0)
        backend.setReply(FakeBackend::Call::transcribe,
            FakeBackend::Reply::json(
                transcribeStatus, QJsonObject {{QStringLiteral("error"), QStringLiteral("refused")}}));
    else if (!transcript.isEmpty())
        backend.setReply(FakeBackend::Call::transcribe, FakeBackend::Reply::text(transcript));
    if (!backend.start(port)) {
        std::fprintf(stderr, "fake-backend: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("fake-backend: listening on %s\n", backend.baseURL().toString().toUtf8().constData());
    std::fflush(stdout);
    while (!interrupted)
        ::pause();
    return 0;
}
