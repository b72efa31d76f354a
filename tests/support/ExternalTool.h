#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs the standard tools the tests check against or make fixtures with (sox, espeak-ng,
// opusenc, ffmpeg, xdotool…) and the project's own command-line programs.
struct ToolRun {
    int exitCode = -1; // -1 when it did not start, crashed or timed out
    QByteArray out;
    QByteArray err;

    // Standard output, then standard error.
    QString output() const { return QString::fromUtf8(out + err); }
};

struct ToolOptions {
    QByteArray input; // written to standard input, which is then closed; null leaves it open
    QProcessEnvironment environment; // empty: the test's own
    int timeoutMs = 120000;
};

ToolRun runTool(const QString& program, const QStringList& arguments, const ToolOptions& options = {});

// Runs a tool, fails the test unless it exits with 0, and returns what it printed (output()).
QString mustRun(const QString& program, const QStringList& arguments, const ToolOptions& options = {});

// A 300 Hz sine of `seconds`, 16 kHz mono 16-bit, written by sox to `path` in the format its
// extension names. Returns `path`.
QString soxTone(const QString& path, double seconds);

// `text` spoken by espeak-ng as a WAV file at its own rate (22 050 Hz), in a voice PocketSphinx's
// US model follows well. Returns whether the file was written.
bool espeakSpeech(const QString& path, const QString& text);
