#pragma once

#include "app/platform/RunningApplication.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

// Types into other applications by sending them the paste keystroke.
class Paster : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether this program may send keystrokes to other applications at all.
    virtual bool isAllowed() const = 0;
    // Asks the window manager to bring the application's window forward and focus it.
    virtual void activate(const RunningApplication& application) = 0;
    // The application's window is the active one.
    virtual bool isActive(const RunningApplication& application) const = 0;
    virtual bool hasTerminated(const RunningApplication& application) const = 0;
    // Sends the paste keystroke that fits the focused window, once the user has let go of the
    // modifiers still held from the shortcut (waiting at most a second). False when nothing was
    // sent: the keyboard layout cannot make the chord, or the keystroke would not reach `target`
    // (another window has the focus, or another program grabbed the keyboard, as a password
    // prompt does). Without a target the keystroke goes to whatever window has the focus.
    virtual QCoro::Task<bool> sendPasteChord(std::optional<RunningApplication> target) = 0;
};
