#pragma once

#include "kit/store/SettingsKey.h"
#include "kit/store/SharedStore.h"

#include <QLatin1String>
#include <QObject>
#include <QString>

#include <type_traits>

// Announces that a setting changed, by key name: for this process's own writes as they happen,
// and for another process's writes when the store next reads the rewritten file. Lives on the
// main thread; a write on another thread reaches main-thread receivers queued.
class SettingsNotifier : public QObject {
    Q_OBJECT
public:
    static SettingsNotifier& instance();

    // Calls fn, in context's thread, each time `key` is announced, until context is destroyed. fn
    // takes the value the key now reads as (its default when absent), or nothing. An announcement
    // does not promise a different value: a batch that wrote a key and put it back announces it.
    template <typename T, typename Fn>
    QMetaObject::Connection watch(const SettingsKey<T>& key, const QObject* context, Fn fn)
    {
        static_assert(std::is_invocable_v<Fn&, const T&> || std::is_invocable_v<Fn&>,
            "a watcher takes the key's value or nothing");
        return connect(
            this, &SettingsNotifier::changed, context, [key, fn = std::move(fn)](const QString& name) mutable {
                if (name != QLatin1String(key.name))
                    return;
                if constexpr (std::is_invocable_v<Fn&, const T&>)
                    fn(SharedStore::value(key));
                else
                    fn();
            });
    }

signals:
    void changed(const QString& key);

private:
    SettingsNotifier() = default;
};
