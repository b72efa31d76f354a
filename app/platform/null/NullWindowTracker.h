#pragma once

#include "app/platform/WindowTracker.h"

// No view of other applications' windows.
class NullWindowTracker : public WindowTracker {
    Q_OBJECT

public:
    using WindowTracker::WindowTracker;

    std::optional<RunningApplication> frontmostApplication() const override { return std::nullopt; }
};
