#include "app/core/CommandLine.h"
#include "app/core/TranscribeCommand.h"
#include "app/platform/SingleInstance.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AuthProbe.h"
#include "app/shell/PlatformLoader.h"
#include "kit/log/Log.h"
#include "kit/store/InterfaceLanguage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

QCoro::Task<> forward(InstanceRequest request, int* status)
{
    const bool delivered = co_await SingleInstance::forward(request);
    if (!delivered)
        std::fputs("meravox: Meravox is running but did not answer.\n", stderr);
    *status = delivered ? 0 : 1;
    QCoreApplication::quit();
}

// A later launch only hands its request to the running instance; it never opens a window.
int forwardToRunningInstance(int argc, char* argv[], const InstanceRequest& request)
{
    QCoreApplication app(argc, argv);
    int status = 1;
    QTimer::singleShot(0, &app, [&] { forward(request, &status); });
    app.exec();
    return status;
}

// The pictures come from a program of their own beside this one (meravox-render, built from the
// source tree), so the product carries no harness code. It takes this process's place: its output
// and exit status are the caller's.
int runRenderHarness(char* argv[])
{
    const QString folder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    const QByteArray program = QFile::encodeName(QDir(folder).filePath(QStringLiteral("meravox-render")));
    argv[0] = const_cast<char*>(program.constData());
    ::execv(program.constData(), argv);
    std::fprintf(stderr,
        "meravox: the picture harness %s cannot run (%s); it is built beside meravox from the source tree\n",
        program.constData(), std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    Log::install();
    QCoreApplication::setApplicationName(QStringLiteral("meravox"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MERAVOX_VERSION));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tamsel.com"));

    QStringList arguments;
    const bool transcribing = argc > 1 && std::strcmp(argv[1], "transcribe") == 0;
    for (int i = 0; i < argc; ++i)
        arguments << (transcribing && i > 1 ? TranscribeCommand::argumentPath(argv[i]) : QFile::decodeName(argv[i]));
    const CommandLine command = CommandLine::parse(arguments);
    switch (command.action) {
    case CommandLine::Action::help:
        std::fputs(qPrintable(command.helpText), stdout);
        return 0;
    case CommandLine::Action::version:
        std::printf("meravox %s\n", MERAVOX_VERSION);
        return 0;
    case CommandLine::Action::invalid:
        std::fprintf(stderr, "meravox: %s\n%s", qPrintable(command.errorText), qPrintable(command.helpText));
        return 2;
    case CommandLine::Action::transcribe:
        // Needs no desktop and no running instance: it works beside the tray application.
        return TranscribeCommand::run(argc, argv, command);
    case CommandLine::Action::render:
        // A picture only: no running instance is asked or claimed, and no tray icon appears.
        return runRenderHarness(argv);
    case CommandLine::Action::authProbe:
        return AuthProbe::run(argc, argv);
    case CommandLine::Action::run:
        break;
    }

    SingleInstance instance;
    const SingleInstance::Claim claim = instance.claim();
    if (claim == SingleInstance::Claim::heldElsewhere)
        return forwardToRunningInstance(argc, argv, command.request);
    // Without a lock Meravox still starts, alone: that beats never starting at all.
    if (claim == SingleInstance::Claim::failed)
        std::fprintf(stderr, "meravox: cannot take the instance lock in %s; starting without it\n",
            qPrintable(SingleInstance::folder().isEmpty() ? QStringLiteral("(no private runtime folder)")
                                                          : SingleInstance::folder()));
    // Nothing runs that could be asked to quit.
    if (command.request.kind == InstanceRequest::Kind::quit)
        return 0;

    const QString qtPlatform = PlatformLoader::preferXWaylandForWindows();
    QApplication app(argc, argv);
    if (!qtPlatform.isEmpty())
        qCInfo(lcMeravox).noquote() << QStringLiteral("Wayland session: windows run through XWayland");
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setDesktopFileName(QStringLiteral("com.tamsel.meravox"));
    InterfaceLanguage::instance().refresh();
    instance.listen();

    AppDelegate delegate(instance);
    QTimer::singleShot(0, &delegate, [&delegate, request = command.request] { delegate.launchFinished(request); });
    return app.exec();
}
