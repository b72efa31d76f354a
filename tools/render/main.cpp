// meravox-render: the picture harnesses, a program of their own so that the product carries no
// harness code. `meravox --render-…` hands its arguments on to this program unchanged.
#include "ImpactRender.h"
#include "OnboardingRender.h"
#include "PopoverRender.h"
#include "RenderCommandLine.h"
#include "SpellcheckRender.h"
#include "WindowRender.h"

#include "kit/log/Log.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    Log::install();
    // The same names as the product's, so the stores resolve the same files (in the scratch home).
    QCoreApplication::setApplicationName(QStringLiteral("meravox"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MERAVOX_VERSION));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tamsel.com"));

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    const RenderCommandLine command = RenderCommandLine::parse(arguments);
    switch (command.action) {
    case RenderCommandLine::Action::invalid:
        std::fprintf(stderr, "meravox: %s\n%s", qPrintable(command.errorText), qPrintable(RenderCommandLine::usage()));
        return 2;
    case RenderCommandLine::Action::popover:
        return PopoverRender::run(argc, argv, command.popover);
    case RenderCommandLine::Action::onboarding:
        return OnboardingRender::run(argc, argv, command.onboarding);
    case RenderCommandLine::Action::spellcheck:
        return SpellcheckRender::run(argc, argv, command.spellcheckDirectory);
    case RenderCommandLine::Action::window:
        return WindowRender::run(argc, argv, command.window);
    case RenderCommandLine::Action::impact:
        return ImpactRender::run(argc, argv, command.impact);
    }
    return 2;
}
