/*
 * The default self-check counts an application as ours when its nonzero process id equals this
 * process's id.
 */
#include "app/platform/WindowTracker.h"

#include <QCoreApplication>

bool WindowTracker::isThisApplication(const RunningApplication& application) const
{
    return application.processIdentifier != 0 && application.processIdentifier == QCoreApplication::applicationPid();
}
