#pragma once

#include "platform/InstanceRequest.h"

#include <QString>
#include <QStringList>

// What the user asked of `meravox` on its command line.
struct CommandLine {
    enum class Action { run, help, version, invalid };

    Action action = Action::run;
    // With `run`: what this launch asks of the running instance (or of itself when it is the first).
    InstanceRequest request;
    QString helpText;
    QString errorText;

    static CommandLine parse(const QStringList& arguments);
};
