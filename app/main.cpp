#include "app/core/CommandLine.h"
#include "app/core/TranscribeCommand.h"
#include "app/platform/SingleInstance.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AuthProbe.h"
#include "app/shell/PlatformLoader.h"
#include "app/ui/editor/SpellcheckRender.h"
#include "app/ui/impact/ImpactRender.h"
#include "app/ui/main/WindowRender.h"
#include "app/ui/onboarding/OnboardingRender.h"
#include "app/ui/popover/PopoverRender.h"
#include "kit/log/Log.h"
#include "kit/store/InterfaceLanguage.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstring>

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
    case CommandLine::Action::renderPopover:
        // A picture only: no running instance is asked or claimed, and no tray icon appears.
        return PopoverRender::run(argc, argv, command.renderPopover);
    case CommandLine::Action::renderSpellcheck:
        return SpellcheckRender::run(argc, argv, command.renderSpellcheckDirectory);
    case CommandLine::Action::renderImpact:
        return ImpactRender::run(argc, argv, command.renderImpact);
    case CommandLine::Action::renderWindow:
        return WindowRender::run(argc, argv, command.renderWindow);
    case CommandLine::Action::renderOnboarding:
        return OnboardingRender::run(argc, argv, command.renderOnboarding);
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
