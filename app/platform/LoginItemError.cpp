/*
 * Turns a LoginItemError into a translated sentence for the user, filling in the path and, for
 * write and remove failures, the system's reason.
 */
#include "app/platform/LoginItemError.h"

#include <QCoreApplication>

QString LoginItemError::description() const
{
    switch (kind) {
    case Kind::folderUnavailable:
        return QCoreApplication::translate(
            "LoginItemError", "Start at login couldn't be turned on: the folder %1 can't be created.")
            .arg(path);
    case Kind::writeFailed:
        return QCoreApplication::translate(
            "LoginItemError", "Start at login couldn't be turned on: %1 can't be written (%2).")
            .arg(path, detail);
    case Kind::removeFailed:
        return QCoreApplication::translate(
            "LoginItemError", "Start at login couldn't be turned off: %1 can't be removed (%2).")
            .arg(path, detail);
    }
    // Reached only for a kind outside the three listed, giving an empty string.
    return {};
}
