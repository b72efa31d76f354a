#pragma once

#include <QString>

// A private X server (Xvfb) with the Openbox window manager, for tests of the X11 desktop code.
// start() must run before the application object exists, so that Qt connects to this server:
// a test program calls it from a static initialiser.
namespace X11TestDisplay {

// Starts Xvfb and Openbox and points DISPLAY and QT_QPA_PLATFORM at them; both end with the
// test process. Does nothing while the test framework only lists the tests.
bool start();

bool isRunning();
// Xvfb or Openbox when one is not installed (see REQUIRE_TEST_TOOLS: a skip, or a failure under
// CI=true); empty when both are. Any other reason for a missing display is a failure.
QString missingTools();
// Why there is no display.
QString unavailableReason();

} // namespace X11TestDisplay
