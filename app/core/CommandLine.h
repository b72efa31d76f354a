#pragma once

#include "app/platform/InstanceRequest.h"

#include <QString>
#include <QStringList>

// What the user asked of `meravox` on its command line.
struct CommandLine {
    enum class Action {
        run,
        help,
        version,
        invalid,
        transcribe,
        // A picture switch (`--render-…`): the harness program reads the arguments.
        render,
        authProbe,
    };

    Action action = Action::run;
    // With `run`: what this launch asks of the running instance (or of itself when it is the first).
    InstanceRequest request;
    // With `transcribe`: the files in the order given, the language mode for this run ("am",
    // "am-en", "en"; empty keeps the setting) and whether a partial allowance is taken unasked.
    QStringList files;
    QString language;
    bool allowPartial = false;
    QString helpText;
    QString errorText;

    static CommandLine parse(const QStringList& arguments);
};
