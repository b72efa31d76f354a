#pragma once

#include <QDateTime>
#include <QMutex>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

// One INI settings file, shared with other processes and safe to use from any thread.
//
// Values come back typed: a value of the wrong type (a hand-edited file, an older writer) reads
// as absent, so every caller falls back to its key's default. Writes are flushed at once so
// another process reading the same file sees them; reads notice when another process rewrote
// the file and reload it.
class SettingsStore {
public:
    explicit SettingsStore(const QString& filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString filePath() const { return m_path; }
    // Called with a key's name after a write that changed it (at the end of a batch for the
    // batch's writes), and after a reload of the file that another process rewrote, for every
    // key whose value differs. Called on the writing or reading thread.
    void setChangeListener(std::function<void(const QString&)> listener);
    // False when the file cannot be read or written (its folder could not be created, say).
    bool isUsable() const;

    bool contains(const QString& key) const;
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> intValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QStringList> stringListValue(const QString& key) const;
    // Dates are ISO-8601 strings in UTC.
    std::optional<QDateTime> dateValue(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setInt(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void setDate(const QString& key, const QDateTime& value);
    void remove(const QString& key);

    // Runs fn holding the lock (recursive, so fn may use the accessors above) and writes the file
    // once at the end: a read-compare-write step cannot interleave with another thread's writes,
    // costs one flush, and other processes never see half of it.
    template <typename Fn> auto batch(Fn&& fn)
    {
        QMutexLocker guard(&m_mutex);
        ++m_batchDepth;
        struct Flush {
            SettingsStore* store;
            ~Flush()
            {
                if (--store->m_batchDepth == 0)
                    store->flush();
            }
        } flush {this};
        return fn();
    }

private:
    QVariant raw(const QString& key) const;
    void flush();
    void write(const QString& key, const QVariant& value);
    void reloadIfChangedOnDisk() const;
    void rememberFileIdentity() const;

    QString m_path;
    mutable QRecursiveMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    struct FileIdentity {
        ino_t inode = 0;
        qint64 size = -1;
        qint64 mtimeNs = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    mutable FileIdentity m_seen;
    int m_batchDepth = 0;
    std::function<void(const QString&)> m_listener;
    // Keys written inside the running batch, announced when it ends.
    QStringList m_batchChanges;
};
