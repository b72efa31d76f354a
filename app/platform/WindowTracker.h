#pragma once

#include "app/platform/RunningApplication.h"

#include <QObject>

#include <optional>

// Which application the user is working in.
class WindowTracker : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    // This program's own windows; by process, since every window of ours carries our process id.
    virtual bool isThisApplication(const RunningApplication& application) const;

signals:
    // Another window became the active one.
    void applicationActivated(const RunningApplication& application);
    // The user pressed a mouse button somewhere on the screen, in any window (ours too): a window
    // that never had the focus learns of a click elsewhere this way.
    void pointerPressed();
};
