#pragma once

#include "kit/store/SettingsStore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>

// Which file a setting lives in: the shared meravox.conf (also read by the companion keyboard)
// or this computer's own local.conf.
enum class SettingsScope { shared, local };

// One row of the settings table: the key's name on disk, its type, the value it reads as when
// absent or unreadable, and its file. A key of type std::optional<X> has no default: absent
// reads as nothing and writing nothing removes it.
template <typename T> struct SettingsKey {
    using Value = T;
    const char* name;
    T defaultValue;
    SettingsScope scope = SettingsScope::shared;

    QString key() const { return QString::fromLatin1(name); }
};

template <typename T> struct IsOptionalSetting : std::false_type {
};
template <typename T> struct IsOptionalSetting<std::optional<T>> : std::true_type {
};

// How each stored type reads and writes. Enumerations are stored by their raw strings through
// the enum's own `rawValue(E)` and `settingFromRaw(std::type_identity<E>, QString)` (found by ADL).
namespace SettingsCodec {

template <typename T> std::optional<T> read(const SettingsStore& store, const QString& key)
{
    if constexpr (std::is_same_v<T, bool>) {
        return store.boolValue(key);
    } else if constexpr (std::is_same_v<T, qint64>) {
        return store.intValue(key);
    } else if constexpr (std::is_same_v<T, double>) {
        return store.doubleValue(key);
    } else if constexpr (std::is_same_v<T, QString>) {
        return store.stringValue(key);
    } else if constexpr (std::is_same_v<T, QStringList>) {
        return store.stringListValue(key);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return store.dateValue(key);
    } else {
        static_assert(std::is_enum_v<T>, "no settings codec for this type");
        const auto raw = store.stringValue(key);
        if (!raw)
            return std::nullopt;
        return settingFromRaw(std::type_identity<T> {}, *raw);
    }
}

template <typename T> void write(SettingsStore& store, const QString& key, const T& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        store.setBool(key, value);
    } else if constexpr (std::is_same_v<T, qint64>) {
        store.setInt(key, value);
    } else if constexpr (std::is_same_v<T, double>) {
        store.setDouble(key, value);
    } else if constexpr (std::is_same_v<T, QString>) {
        store.setString(key, value);
    } else if constexpr (std::is_same_v<T, QStringList>) {
        store.setStringList(key, value);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        store.setDate(key, value);
    } else {
        static_assert(std::is_enum_v<T>, "no settings codec for this type");
        store.setString(key, rawValue(value));
    }
}

} // namespace SettingsCodec
