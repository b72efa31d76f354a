#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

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

// Why a test cannot run here: the first of `programs` that is not on PATH ("Xvfb is not installed
// (scripts/install-deps installs it)"), or an empty string when every one is there.
QString missingTools(const QStringList& programs);

// Whether a test whose tool is missing fails instead of being skipped: under CI=true, where
// scripts/install-deps has installed every tool, a skipped capture or desktop test would pass unseen.
bool missingToolsFail();

// Ends the current test when `reason` says that something it needs from the machine is missing
// (empty: nothing is): skipped on a developer's machine, failed under CI=true. Every test that
// depends on an external tool or service goes through this, in SetUp() or in the test body.
#define REQUIRE_TEST_TOOLS(reason)                                                                                     \
    do {                                                                                                               \
        const QString missingReason_ = (reason);                                                                       \
        if (!missingReason_.isEmpty()) {                                                                               \
            if (missingToolsFail())                                                                                    \
                FAIL() << "CI=true, and a test tool is missing: " << missingReason_.toStdString();                     \
            GTEST_SKIP() << missingReason_.toStdString();                                                              \
        }                                                                                                              \
    } while (false)

ToolRun runTool(const QString& program, const QStringList& arguments, const ToolOptions& options = {});

// Runs a tool, fails the test unless it exits with 0, and returns what it printed (output()).
QString mustRun(const QString& program, const QStringList& arguments, const ToolOptions& options = {});

// A 300 Hz sine of `seconds`, 16 kHz mono 16-bit, written by sox to `path` in the format its
// extension names. Returns `path`.
QString soxTone(const QString& path, double seconds);

// `text` spoken by espeak-ng as a WAV file at its own rate (22 050 Hz), in a voice PocketSphinx's
// US model follows well. Returns whether the file was written.
bool espeakSpeech(const QString& path, const QString& text);
