#pragma once

#include <QString>
#include <QTemporaryDir>

// A home of its own for one harness run: the XDG config, data, state and cache folders point
// into a temporary folder that goes with the process, and the session bus at a socket nobody
// listens on, so nothing a harness does reaches the user's settings, history, learned words or
// keyring. Made before the QApplication, which reads these once.
class ScratchHome {
public:
    enum class Settings {
        // The defaults, as on a first launch.
        fresh,
        // A copy of the user's settings files (the interface language, the allowance shown), read
        // and never written back.
        usersCopy,
    };

    explicit ScratchHome(Settings settings);

    // False when the folder could not be made: the harness must not run then.
    bool isValid() const { return m_valid; }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    bool m_valid = false;
};
