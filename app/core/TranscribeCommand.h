#pragma once

struct CommandLine;

// `meravox transcribe FILE…`: the session's file jobs without any window. Each transcript goes to
// standard output as it is ready; failures go to standard error in the user's words. History and
// learned corrections apply as in the app.
namespace TranscribeCommand {

// The exit status: 0 when every file was transcribed, 1 otherwise.
int run(int argc, char* argv[], const CommandLine& command);

} // namespace TranscribeCommand
