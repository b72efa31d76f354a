#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// An application with a window on the desktop, as the paste target and the window tracker see it.
struct RunningApplication {
    // 0 when the window does not say which process owns it.
    qint64 processIdentifier = 0;
    // The class part of WM_CLASS: the nearest thing X11 has to a bundle identifier.
    std::optional<QString> bundleIdentifier;
    quint64 windowIdentifier = 0;
    QString localizedName;

    bool operator==(const RunningApplication&) const = default;
};
