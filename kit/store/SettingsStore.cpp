/*
 * Wraps one QSettings INI file behind a recursive mutex so threads and processes can share it.
 * Each read and write first stats the file; if its inode, size or modification time moved, it
 * resyncs and reports every key whose value differs. A write that changes something either syncs
 * at once and reports its key or, inside a batch, waits until the outermost batch ends. The typed
 * getters accept only the expected type or its text form, and otherwise give nothing.
 */
#include "kit/store/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <sys/stat.h>
#include <utility>

namespace {

// Accepts true/false/1/0 in any case after trimming: " TRUE " gives true with ok set, while "yes"
// gives false with ok cleared.
bool parseBool(const QString& text, bool* ok)
{
    const QString t = text.trimmed().toLower();
    *ok = true;
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    *ok = false;
    return false;
}

} // namespace

SettingsStore::SettingsStore(const QString& filePath)
    : m_path(filePath)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    m_settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    // Recording the file as opened keeps the first read from treating it as changed.
    rememberFileIdentity();
}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::isUsable() const
{
    QMutexLocker guard(&m_mutex);
    return m_settings->status() != QSettings::AccessError && QFileInfo(QFileInfo(m_path).absolutePath()).isWritable();
}

void SettingsStore::rememberFileIdentity() const
{
    struct stat st { };
    // A missing file resets to the default identity, so a file still missing compares equal and
    // its later creation counts as a change.
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0) {
        m_seen = {};
        return;
    }
    // Modification time in nanoseconds: 5 s and 20 ns become 5000000020.
    m_seen = {st.st_ino, static_cast<qint64>(st.st_size),
        static_cast<qint64>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

void SettingsStore::setChangeListener(std::function<void(const QString&)> listener)
{
    QMutexLocker guard(&m_mutex);
    m_listener = std::move(listener);
}

void SettingsStore::reloadIfChangedOnDisk() const
{
    // QSettings replaces the file on every write, so a new inode, size or mtime means another
    // process (or another QSettings) wrote it since we last looked.
    const FileIdentity before = m_seen;
    rememberFileIdentity();
    if (before == m_seen)
        return;
    QHash<QString, QVariant> previous;
    // Old values are copied only when a listener exists, since the diff must read every key.
    if (m_listener)
        for (const QString& key : m_settings->allKeys())
            previous.insert(key, m_settings->value(key));
    m_settings->sync();
    // Sync can also write this store's pending batch changes, so the identity is taken again
    // afterwards.
    rememberFileIdentity();
    if (!m_listener)
        return;
    QStringList changed;
    // take removes each matched key, leaving only keys the other writer deleted: old {a:1, b:2}
    // and new {a:1, c:3} report c, then b.
    for (const QString& key : m_settings->allKeys())
        if (previous.take(key) != m_settings->value(key))
            changed.append(key);
    changed.append(previous.keys());
    for (const QString& key : std::as_const(changed))
        m_listener(key);
}

QVariant SettingsStore::raw(const QString& key) const
{
    QMutexLocker guard(&m_mutex);
    reloadIfChangedOnDisk();
    return m_settings->value(key);
}

void SettingsStore::write(const QString& key, const QVariant& value)
{
    QMutexLocker guard(&m_mutex);
    // Every write rewrites the whole file and wakes other processes' readers: skip one that
    // changes nothing.
    reloadIfChangedOnDisk();
    // An invalid value means remove, and it counts as unchanged when the key is already absent.
    const bool unchanged
        = value.isValid() ? m_settings->contains(key) && m_settings->value(key) == value : !m_settings->contains(key);
    if (unchanged)
        return;
    if (value.isValid())
        m_settings->setValue(key, value);
    else
        m_settings->remove(key);
    // Inside a batch each key is recorded once, and the sync and report wait for the outermost
    // batch to end.
    if (m_batchDepth > 0) {
        if (!m_batchChanges.contains(key))
            m_batchChanges.append(key);
        return;
    }
    flush();
    // Outside a batch the pending list is empty, so flush reports nothing and only this key is
    // announced.
    if (m_listener)
        m_listener(key);
}

void SettingsStore::flush()
{
    m_settings->sync();
    // Recording this store's own rewrite keeps the next read from taking it for another process's
    // write and reloading.
    rememberFileIdentity();
    if (m_listener)
        for (const QString& key : std::exchange(m_batchChanges, {}))
            m_listener(key);
    else
        m_batchChanges.clear();
}

bool SettingsStore::contains(const QString& key) const
{
    QMutexLocker guard(&m_mutex);
    reloadIfChangedOnDisk();
    return m_settings->contains(key);
}

std::optional<bool> SettingsStore::boolValue(const QString& key) const
{
    const QVariant v = raw(key);
    // A native bool comes from this process's own setBool; after a reload from disk the INI text
    // form arrives as a string.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const bool b = parseBool(v.toString(), &ok);
        if (ok)
            return b;
    }
    return std::nullopt;
}

std::optional<qint64> SettingsStore::intValue(const QString& key) const
{
    const QVariant v = raw(key);
    switch (v.typeId()) {
    // Only integer types and decimal text count: " 42 " gives 42, while "4.2" or a stored double
    // gives nothing.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return v.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

std::optional<double> SettingsStore::doubleValue(const QString& key) const
{
    const QVariant v = raw(key);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        // Text that parses to infinity or NaN reads as absent.
        if (ok && std::isfinite(d))
            return d;
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

std::optional<QString> SettingsStore::stringValue(const QString& key) const
{
    const QVariant v = raw(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

std::optional<QStringList> SettingsStore::stringListValue(const QString& key) const
{
    const QVariant v = raw(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    // The INI format cannot tell a one-element list from a plain string.
    if (v.typeId() == QMetaType::QString)
        return v.toString().isEmpty() ? QStringList {} : QStringList {v.toString()};
    return std::nullopt;
}

std::optional<QDateTime> SettingsStore::dateValue(const QString& key) const
{
    const QVariant v = raw(key);
    if (v.typeId() == QMetaType::QString) {
        // Text that doesn't parse as ISO-8601 with milliseconds reads as absent; valid dates come
        // back in UTC.
        const QDateTime d = QDateTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs);
        if (d.isValid())
            return d.toUTC();
    }
    return std::nullopt;
}

void SettingsStore::setBool(const QString& key, bool value)
{
    write(key, value);
}

void SettingsStore::setInt(const QString& key, qint64 value)
{
    write(key, value);
}

void SettingsStore::setDouble(const QString& key, double value)
{
    write(key, value);
}

void SettingsStore::setString(const QString& key, const QString& value)
{
    write(key, value);
}

void SettingsStore::setStringList(const QString& key, const QStringList& value)
{
    write(key, value);
}

void SettingsStore::setDate(const QString& key, const QDateTime& value)
{
    // Stored as UTC text so that dateValue can parse it back.
    write(key, value.toUTC().toString(Qt::ISODateWithMs));
}

void SettingsStore::remove(const QString& key)
{
    write(key, QVariant());
}
