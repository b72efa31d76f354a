#pragma once

#include "platform/Clipboard.h"

// The clipboard through Qt, which speaks the desktop's own protocol (X11 selections, Wayland
// data devices).
class QtClipboard : public Clipboard {
public:
    Snapshot snapshot() const override;
    void setText(const QString& text, Purpose purpose) override;
    void restore(const Snapshot& snapshot) override;
    void clear() override;
    QString text() const override;
    bool supportsSelection() const override;
    void setSelectionText(const QString& text) override;

    // Formats that describe the transfer, not the content, or that Qt derives from another one.
    static bool isBookkeepingFormat(const QString& format);
};
