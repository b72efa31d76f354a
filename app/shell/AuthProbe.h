#pragma once

#include <QUrl>

// `meravox --auth-probe`: checks the sign-in redirect end to end without signing anyone in. It
// opens the Google sign-in page of the configured backend in the default browser, waits (at most
// ten minutes) for the meravox://auth-callback link that the desktop hands to `meravox`, which
// forwards it here through the single-instance socket, and reports it on standard error. The
// link's code and state are removed before it is printed, and the code is never exchanged.
namespace AuthProbe {

inline constexpr char applicationId[] = "com.tamsel.meravox";

// The callback without its secrets: the query items "code" and "state", and any fragment.
QUrl redacted(const QUrl& callback);
// Builds its own QGuiApplication; always returns 0 once it has printed its result.
int run(int argc, char* argv[]);

} // namespace AuthProbe
