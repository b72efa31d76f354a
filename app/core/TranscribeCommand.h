#pragma once

#include <QString>

struct CommandLine;

// `meravox transcribe FILE…`: the session's file jobs without any window. Each transcript goes to
// standard output as it is ready; failures go to standard error in the user's words. History and
// learned corrections apply as in the app.
namespace TranscribeCommand {

// The exit status: 0 when every file was transcribed, 1 otherwise.
int run(int argc, char* argv[], const CommandLine& command);

// A command-line argument as a path the program can open. Names that are not valid UTF-8 do not
// survive decoding into a QString; such an existing file is reached through a link with a
// readable name in a private folder of this process, so that it reaches the decoder intact.
QString argumentPath(const char* raw);

} // namespace TranscribeCommand
