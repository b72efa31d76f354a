/*
 * Entry point of mvxtool: subcommands register themselves into a shared list before main runs, and
 * main looks up the first argument there and runs the match with the remaining arguments. With no
 * arguments, or an unknown name, it prints the sorted command list to stderr and exits with 2.
 * help, --help and -h print the list to stdout and exit with 0.
 */
#include "MvxCommand.h"
#include "kit/log/Log.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

std::vector<MvxCommand>& MvxCommand::registry()
{
    // A function-local static is constructed on first call, so registrations running during static
    // initialisation in other files always find it ready.
    static std::vector<MvxCommand> commands;
    return commands;
}

static int printUsage(FILE* out)
{
    // Sorts a copy, leaving the registry's order unchanged.
    auto commands = MvxCommand::registry();
    std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::fprintf(out, "usage: mvxtool <command> [arguments]\n\ncommands:\n");
    for (const MvxCommand& c : commands)
        std::fprintf(out, "  %-14s %s\n", qPrintable(c.name), qPrintable(c.usage));
    // Exits 0 when help was asked for, and 2 when the list is shown because of misuse.
    return out == stdout ? 0 : 2;
}

int main(int argc, char* argv[])
{
    Log::install();
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return printUsage(stderr);
    const QString name = args.takeFirst();
    if (name == QLatin1String("help") || name == QLatin1String("--help") || name == QLatin1String("-h"))
        return printUsage(stdout);
    // With duplicate names, the first registered one runs.
    for (const MvxCommand& c : MvxCommand::registry())
        if (c.name == name)
            return c.run(args);
    std::fprintf(stderr, "mvxtool: unknown command '%s'\n\n", qPrintable(name));
    return printUsage(stderr);
}
