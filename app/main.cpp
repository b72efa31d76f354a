#include "core/CommandLine.h"
#include "log/Log.h"
#include "store/InterfaceLanguage.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    Log::install();
    QCoreApplication::setApplicationName(QStringLiteral("meravox"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MERAVOX_VERSION));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tamsel.com"));

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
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
    case CommandLine::Action::run:
        break;
    }

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setDesktopFileName(QStringLiteral("com.tamsel.meravox"));
    InterfaceLanguage::instance().refresh();
    qCInfo(lcMeravox) << "started" << MERAVOX_VERSION;
    return app.exec();
}
