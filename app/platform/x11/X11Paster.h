#pragma once

#include "app/platform/Paster.h"

#include <chrono>
#include <memory>

class Clipboard;
class X11Connection;
class X11KeyLender;

// Types with XTEST key events, which need no permission on X11.
class X11Paster : public Paster {
    Q_OBJECT

public:
    X11Paster(std::shared_ptr<X11Connection> connection, Clipboard& clipboard, QObject* parent = nullptr);

    bool isAllowed() const override;
    void activate(const RunningApplication& application) override;
    bool isActive(const RunningApplication& application) const override;
    bool hasTerminated(const RunningApplication& application) const override;
    QCoro::Task<bool> sendPasteChord(std::optional<RunningApplication> target) override;

private:
    // How long the focus may take to follow the target's activation.
    static constexpr std::chrono::milliseconds focusWait {500};

    // Another client holds the keyboard, so keystrokes would reach it and not the focus.
    bool keyboardHeldElsewhere();
    // The keyboard focus is in the active window, and that is the target's (or another window of
    // its process).
    bool targetHasFocus(const RunningApplication& target);

    std::shared_ptr<X11Connection> m_connection;
    Clipboard& m_clipboard;
    X11KeyLender* m_keyLender;
};
