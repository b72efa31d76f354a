#pragma once

#include <QString>

// Why start at login could not be switched: the autostart entry could not be written or removed.
struct LoginItemError {
    enum class Kind {
        // The autostart folder does not exist and cannot be made (or is not a folder).
        folderUnavailable,
        writeFailed,
        removeFailed,
    };

    Kind kind = Kind::writeFailed;
    // The folder or file concerned.
    QString path;
    // The system's reason, as the system words it; may be empty.
    QString detail;

    QString description() const;
};
