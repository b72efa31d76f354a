/*
 * Makes RunningApplication values for tests: one for this very process and one for any other
 * application.
 */
#include "platform/FakeWindowTracker.h"

#include <QCoreApplication>

RunningApplication FakeWindowTracker::thisApplication()
{
    RunningApplication application;
    // The real process id, so code that compares process ids recognises the value as its own.
    application.processIdentifier = QCoreApplication::applicationPid();
    application.bundleIdentifier = QStringLiteral("meravox");
    application.windowIdentifier = 1;
    application.localizedName = QStringLiteral("Meravox");
    return application;
}

RunningApplication FakeWindowTracker::otherApplication(const QString& bundleIdentifier, qint64 processIdentifier)
{
    RunningApplication application;
    application.processIdentifier = processIdentifier;
    application.bundleIdentifier = bundleIdentifier;
    // Derived from the process id, so distinct ids give distinct windows; the default 4242 gives
    // window 67872.
    application.windowIdentifier = static_cast<quint64>(processIdentifier) * 16;
    application.localizedName = bundleIdentifier;
    return application;
}
