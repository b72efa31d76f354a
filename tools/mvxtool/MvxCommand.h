#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// A developer subcommand: `mvxtool <name> <args…>`. run() returns the process exit status and
// prints its own output; usage is one line shown by `mvxtool help`.
struct MvxCommand {
    QString name;
    QString usage;
    std::function<int(const QStringList& args)> run;

    static std::vector<MvxCommand>& registry();
};

// Registers commands at start-up: `static MvxCommandRegistration r{{"name", "usage", fn}};`
struct MvxCommandRegistration {
    explicit MvxCommandRegistration(MvxCommand command) { MvxCommand::registry().push_back(std::move(command)); }
};
