#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

// The desktop's "reduce motion" choice: GNOME's enable-animations and KDE's
// AnimationDurationFactor, read through the Settings portal (org.freedesktop.portal.Settings)
// and, where no portal answers for KDE, from kdeglobals. Followed while the program runs.
// Main thread only.
class MotionPreference : public QObject {
    Q_OBJECT

public:
    // The session bus and the user's configuration folder.
    static MotionPreference& shared();

    // `configFolder` holds kdeglobals.
    MotionPreference(QDBusConnection bus, QString configFolder, QObject* parent = nullptr);

    bool reduceMotion() const { return m_gnomeReduce.value_or(false) || m_kdeReduce.value_or(false); }

signals:
    void reduceMotionChanged(bool reduce);

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readPortal();
    void applySetting(const QString& group, const QString& key, const QVariant& value);
    void readKdeGlobals();
    void apply(std::optional<bool> gnome, std::optional<bool> kde);
    static std::optional<bool> reduceFromAnimations(const QVariant& enabled);
    static std::optional<bool> reduceFromFactor(const QVariant& factor);

    QDBusConnection m_bus;
    QString m_kdeGlobals;
    QFileSystemWatcher m_watcher;
    // Each desktop's answer; nothing where it has none.
    std::optional<bool> m_gnomeReduce;
    std::optional<bool> m_kdeReduce;
    // The portal answered for KDE's key: kdeglobals is then not read.
    bool m_kdeFromPortal = false;
    // Keys ("group/key") the portal has announced a change of: an answer to our first Read that
    // arrives after the change is older than it.
    QSet<QString> m_changed;
};
