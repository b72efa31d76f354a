#pragma once

#include <QString>

// Every test runs with HOME and the XDG folders in a fresh temporary directory, so nothing a
// test writes can reach (or read) the developer's real settings and history.
namespace TestHome {

// The current test's home directory.
QString path();

// Points HOME and the XDG folders at a new temporary directory and forgets every store
// resolved from the old one. The test main calls this before each test.
void isolate();

// Removes the current test's directory.
void release();

// A file from the source tree (for fixtures).
QString sourcePath(const QString& relative);

// A file from the build tree, such as a program under test: binaryPath("bin/meravox").
QString binaryPath(const QString& relative);

} // namespace TestHome
