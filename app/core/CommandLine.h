#pragma once

#include <QString>
#include <QStringList>

// What the user asked of `meravox` on its command line.
struct CommandLine {
    enum class Action { run, help, version, invalid };

    Action action = Action::run;
    QString helpText;
    QString errorText;

    static CommandLine parse(const QStringList& arguments);
};
