#pragma once

#include "app/platform/LoginItem.h"

#include <QString>

// The XDG autostart entry $XDG_CONFIG_HOME/autostart/com.tamsel.meravox.desktop, honoured by
// every desktop that follows the freedesktop.org autostart rules (X11 and Wayland alike).
class AutostartLoginItem : public LoginItem {
public:
    static QString entryPath();
    // `path` as the Exec= value of a desktop entry (quoted and escaped where needed).
    static QString execValue(QString path);

    Result<void, LoginItemError> registerItem() override;
    Result<void, LoginItemError> unregisterItem() override;
    Status status() const override;
};
