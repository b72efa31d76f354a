#pragma once

#include "platform/Paster.h"

#include <memory>

class Clipboard;
class X11Connection;

// Types with XTEST key events, which need no permission on X11.
class X11Paster : public Paster {
    Q_OBJECT

public:
    X11Paster(std::shared_ptr<X11Connection> connection, Clipboard& clipboard, QObject* parent = nullptr);

    bool isAllowed() const override;
    void activate(const RunningApplication& application) override;
    bool isActive(const RunningApplication& application) const override;
    bool hasTerminated(const RunningApplication& application) const override;
    QCoro::Task<> sendPasteChord() override;

private:
    std::shared_ptr<X11Connection> m_connection;
    Clipboard& m_clipboard;
};
