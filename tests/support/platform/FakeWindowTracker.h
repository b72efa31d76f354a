#pragma once

#include "app/platform/WindowTracker.h"

// The frontmost application is whatever the test says; activate() also notifies.
class FakeWindowTracker : public WindowTracker {
    Q_OBJECT

public:
    using WindowTracker::WindowTracker;

    std::optional<RunningApplication> frontmost;

    std::optional<RunningApplication> frontmostApplication() const override { return frontmost; }

    void activate(const RunningApplication& application)
    {
        frontmost = application;
        emit applicationActivated(application);
    }

    // An application that counts as this program (our own process).
    static RunningApplication thisApplication();
    static RunningApplication otherApplication(const QString& bundleIdentifier, qint64 processIdentifier = 4242);
};
