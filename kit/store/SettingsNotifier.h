#pragma once

#include <QObject>
#include <QString>

// Announces that a setting changed, by key name: for this process's own writes as they happen,
// and for another process's writes when the store next reads the rewritten file. Lives on the
// main thread; a write on another thread reaches main-thread receivers queued.
class SettingsNotifier : public QObject {
    Q_OBJECT
public:
    static SettingsNotifier& instance();

signals:
    void changed(const QString& key);

private:
    SettingsNotifier() = default;
};
