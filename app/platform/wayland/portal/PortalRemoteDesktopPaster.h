#pragma once

#include "app/platform/Paster.h"

#include <QCoroTask>
#include <QDBusConnection>

#include <optional>

class Clipboard;

// Types the paste chord through the RemoteDesktop portal (GNOME, KDE) with a keyboard device. The
// session is started once per run and kept: KDE starts it at once with a notification, GNOME asks
// the user first. With persist_mode 2 the portal may hand back a restore token, kept in local.conf
// and sent with the next session so the user is not asked again. Until the session runs, or once
// the user refused or the session was closed, nothing is typed and transcripts stay copied.
class PortalRemoteDesktopPaster : public Paster {
    Q_OBJECT

public:
    enum class State { idle, starting, started, refused, closed, absent };
    Q_ENUM(State)

    PortalRemoteDesktopPaster(QDBusConnection bus, Clipboard& clipboard, QObject* parent = nullptr);
    ~PortalRemoteDesktopPaster() override;

    State state() const { return m_state; }
    // Asks for the session unless one runs or is being asked for; the answer comes as
    // stateChanged. Needs no widget: GNOME's consent dialog is the portal's own.
    void start();

    bool isAllowed() const override { return m_state == State::started; }
    // Wayland lets no program bring another forward.
    void activate(const RunningApplication&) override { }
    bool isActive(const RunningApplication&) const override { return false; }
    bool hasTerminated(const RunningApplication&) const override { return false; }
    // The chord by the target's app id (a terminal's Ctrl+Shift+V…), Ctrl+V when unknown.
    QCoro::Task<bool> sendPasteChord(std::optional<RunningApplication> target) override;

signals:
    void stateChanged(PortalRemoteDesktopPaster::State state);

private slots:
    void onSessionClosed();

private:
    QCoro::Task<void> run();
    // One try at a running session: the state it reached, or none when the portal ended it early
    // (response 2) and this was not the last try.
    QCoro::Task<std::optional<State>> openSession(bool lastAttempt);
    // Closes the session of a failed try.
    void endSession();
    void setState(State state);
    QCoro::Task<bool> sendKeysym(int keysym, bool pressed);

    QDBusConnection m_bus;
    Clipboard& m_clipboard;
    QString m_session;
    State m_state = State::idle;
};
