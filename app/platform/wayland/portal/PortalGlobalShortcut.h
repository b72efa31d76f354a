#pragma once

#include "app/platform/GlobalShortcut.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <memory>

// The shortcut through the GlobalShortcuts portal (KDE, GNOME 48 and later, Hyprland). The portal
// answers later than grab() returns: grab() accepts the chord at once and opens a portal session
// for it; when the portal turns out absent or refuses, `fallback` takes over (with the same chord)
// and `unavailableHere` tells why. KDE registers only the shortcuts named when the session is
// created, so a changed chord closes the session and opens a new one.
class PortalGlobalShortcut : public GlobalShortcut {
    Q_OBJECT

public:
    // `fallback` may be null: then no shortcut is held once the portal is found absent.
    explicit PortalGlobalShortcut(
        QDBusConnection bus, std::unique_ptr<GlobalShortcut> fallback = {}, QObject* parent = nullptr);
    ~PortalGlobalShortcut() override;

    static inline const QString shortcutId = QStringLiteral("toggleRecording");
    // The chord as the portal's preferred trigger: "CTRL+ALT+space".
    static QString trigger(const QKeySequence& sequence);

    bool isAvailable() const override;
    GlobalShortcut& wayInForce() override;
    // The portal holds the chord now.
    bool isBound() const { return m_bound; }
    // The portal was found absent (or refused): the fallback is in charge.
    bool isFallingBack() const { return m_fallingBack; }

signals:
    // The portal session holds the chord.
    void bound();
    // The portal cannot hold a shortcut here; `reason` is for the log.
    void unavailableHere(const QString& reason);

protected:
    Result<void, ShortcutError> grab(const QKeySequence& sequence) override;
    void release() override;

private slots:
    void onActivated(const QDBusMessage& message);

private:
    QCoro::Task<void> open(QKeySequence sequence, quint64 generation);
    void fallBack(const QString& reason);

    QDBusConnection m_bus;
    std::unique_ptr<GlobalShortcut> m_fallback;
    QString m_session;
    QKeySequence m_wanted;
    // Bumped on every grab and release, so an older session still opening gives up.
    quint64 m_generation = 0;
    bool m_bound = false;
    bool m_fallingBack = false;
};
