#pragma once

#include "app/platform/ShortcutError.h"
#include "kit/core/Result.h"

#include <QString>

#include <optional>

using GSettingsBackend = struct _GSettingsBackend;
using GSettingsSchema = struct _GSettingsSchema;
using GSettingsSchemaSource = struct _GSettingsSchemaSource;

// Meravox's entry among GNOME's custom keyboard shortcuts: GNOME's settings daemon runs its
// command when its binding is pressed, in every application. The entry lives at a path of its own
// and is listed in the media-keys `custom-keybindings`; entries the user made stay untouched.
class GnomeCustomKeybinding {
public:
    static constexpr const char* listSchemaId = "org.gnome.settings-daemon.plugins.media-keys";
    static constexpr const char* entrySchemaId = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
    static constexpr const char* entryPath
        = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/meravox/";

    struct Entry {
        QString name;
        QString command;
        // A GTK accelerator: "<Control><Alt>space".
        QString binding;

        bool operator==(const Entry&) const = default;
    };

    // `schemas` and `backend`: where the schemas are looked up and the values kept; null for the
    // system's (tests bring their own). Both are referenced, not taken.
    explicit GnomeCustomKeybinding(GSettingsSchemaSource* schemas = nullptr, GSettingsBackend* backend = nullptr);
    ~GnomeCustomKeybinding();
    GnomeCustomKeybinding(const GnomeCustomKeybinding&) = delete;
    GnomeCustomKeybinding& operator=(const GnomeCustomKeybinding&) = delete;

    // GNOME's settings daemon schemas are installed, so an entry can be written. Without them
    // nothing is written (GIO would end the process for a missing schema).
    bool isSupported() const;

    // Writes the entry and lists it when it is not listed yet.
    Result<void, ShortcutError> write(const Entry& entry);
    // The entry, when it is listed.
    std::optional<Entry> read() const;
    // Unlists the entry and clears its values.
    void remove();

private:
    GSettingsSchema* m_listSchema = nullptr;
    GSettingsSchema* m_entrySchema = nullptr;
    GSettingsBackend* m_backend = nullptr;
};
