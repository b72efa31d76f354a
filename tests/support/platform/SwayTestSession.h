#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A headless sway (wlroots) with XWayland for the Wayland tests. sway refuses to run as root, so
// under root it runs as the unprivileged user "nobody" in a runtime folder of its own; clients
// reach it through the socket's absolute path. Ended by its process id.
class SwayTestSession {
public:
    ~SwayTestSession();

    // sway's (and setpriv's under root) absence, as for REQUIRE_TEST_TOOLS; empty when present.
    static QString missingTools();

    // Starts sway with these extra config lines. Empty on success, else why it did not start.
    QString start(const QStringList& configLines = {});
    void stop();

    // For WAYLAND_DISPLAY: the socket's absolute path.
    QString waylandDisplay() const { return m_waylandDisplay; }
    // XWayland's display (":N"), started by sway on the first X client.
    QString x11Display() const { return m_x11Display; }
    // The environment of a client of this session: Wayland session, its displays, `bus` as the
    // session bus.
    QProcessEnvironment clientEnvironment(const QString& busAddress) const;
    // swaymsg against this session; its output, or empty on failure.
    QString swaymsg(const QStringList& args, bool* ok = nullptr) const;
    // What sway printed so far.
    QString log();

private:
    QTemporaryDir m_runtime;
    QProcess m_sway;
    QString m_waylandDisplay;
    QString m_x11Display;
    QString m_ipcSocket;
    QByteArray m_log;
};
