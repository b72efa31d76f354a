// Meravox's desktop platform as it loads in the session this runs in, putting its first argument on
// the clipboard the way a transcript is put there. Prints the platform's name and facts, then
// "set", and keeps the clipboard until its standard input closes.

#include "app/platform/Clipboard.h"
#include "app/shell/PlatformLoader.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    PlatformLoader::preferXWaylandForWindows();
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const auto platform = PlatformLoader::load();
    std::printf("platform %s\n", qPrintable(platform->name));
    for (const QString& fact : std::as_const(platform->facts))
        std::printf("fact %s\n", qPrintable(fact));
    platform->clipboard->setText(QString::fromUtf8(argv[1]), Clipboard::Purpose::paste);
    std::printf("set\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            QApplication::quit();
    });
    return QApplication::exec();
}
