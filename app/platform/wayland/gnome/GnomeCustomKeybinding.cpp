/*
 * Reads, writes and removes one custom keybinding entry in GNOME's media-keys settings through
 * GIO. The constructor looks up the list schema and the entry schema once. It keeps them only when
 * every key this class touches is present, and isSupported then gates write, read and remove. Each
 * operation opens short-lived GSettings objects on the held backend: one for the list of entry
 * paths and one at entryPath for the entry's own keys. The helpers in the anonymous namespace
 * convert between GIO string arrays and QStringList, and free the memory GIO allocates.
 */
#include "app/platform/wayland/gnome/GnomeCustomKeybinding.h"

// GIO's headers name struct members `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QStringList>

#include <memory>

namespace {

// Lets SettingsPtr release the GSettings objects from open() with g_object_unref when it goes out
// of scope.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using SettingsPtr = std::unique_ptr<GSettings, ObjectUnref>;

struct StrvFree {
    void operator()(gchar** strv) const { g_strfreev(strv); }
};

// A null source, which the default source can be, yields no schema instead of a GIO call on null;
// TRUE also searches the source's parents.
GSettingsSchema* lookup(GSettingsSchemaSource* source, const char* id)
{
    if (!source)
        return nullptr;
    return g_settings_schema_source_lookup(source, id, TRUE);
}

QStringList listed(GSettings* list)
{
    // g_settings_get_strv hands back a newly allocated null-terminated array, which StrvFree frees
    // on return; the loop also tolerates a null array.
    std::unique_ptr<gchar*, StrvFree> paths(g_settings_get_strv(list, "custom-keybindings"));
    QStringList result;
    for (gchar** path = paths.get(); path && *path; ++path)
        result << QString::fromUtf8(*path);
    return result;
}

bool setListed(GSettings* list, const QStringList& paths)
{
    // bytes owns the UTF-8 copies, so the pointers in strv stay valid until g_settings_set_strv
    // returns; two paths give a strv of three elements, the last being the required nullptr.
    std::vector<QByteArray> bytes;
    bytes.reserve(paths.size());
    for (const QString& path : paths)
        bytes.push_back(path.toUtf8());
    std::vector<const gchar*> strv;
    strv.reserve(bytes.size() + 1);
    for (const QByteArray& path : bytes)
        strv.push_back(path.constData());
    strv.push_back(nullptr);
    return g_settings_set_strv(list, "custom-keybindings", strv.data());
}

QString stringOf(GSettings* settings, const char* key)
{
    // g_settings_get_string returns a copy the caller must free, hence the g_free after
    // converting.
    gchar* value = g_settings_get_string(settings, key);
    QString result = QString::fromUtf8(value);
    g_free(value);
    return result;
}

} // namespace

// The backend gets its own reference here, dropped in the destructor; a null backend stays null,
// so g_settings_new_full falls back to the default backend.
GnomeCustomKeybinding::GnomeCustomKeybinding(GSettingsSchemaSource* schemas, GSettingsBackend* backend)
    : m_backend(backend ? static_cast<GSettingsBackend*>(g_object_ref(backend)) : nullptr)
{
    GSettingsSchemaSource* source = schemas ? schemas : g_settings_schema_source_get_default();
    m_listSchema = lookup(source, listSchemaId);
    m_entrySchema = lookup(source, entrySchemaId);
    // An old or odd schema without the keys we write counts as absent: GIO aborts on unknown keys.
    const bool complete = m_listSchema && m_entrySchema && g_settings_schema_has_key(m_listSchema, "custom-keybindings")
        && g_settings_schema_has_key(m_entrySchema, "name") && g_settings_schema_has_key(m_entrySchema, "command")
        && g_settings_schema_has_key(m_entrySchema, "binding");
    // If one lookup succeeded but a key is missing, its reference is dropped and both pointers are
    // nulled, so isSupported and the destructor see no schemas.
    if (!complete) {
        if (m_listSchema)
            g_settings_schema_unref(m_listSchema);
        if (m_entrySchema)
            g_settings_schema_unref(m_entrySchema);
        m_listSchema = nullptr;
        m_entrySchema = nullptr;
    }
}

GnomeCustomKeybinding::~GnomeCustomKeybinding()
{
    if (m_listSchema)
        g_settings_schema_unref(m_listSchema);
    if (m_entrySchema)
        g_settings_schema_unref(m_entrySchema);
    if (m_backend)
        g_object_unref(m_backend);
}

bool GnomeCustomKeybinding::isSupported() const
{
    return m_listSchema && m_entrySchema;
}

namespace {

SettingsPtr open(GSettingsSchema* schema, GSettingsBackend* backend, const char* path = nullptr)
{
    return SettingsPtr(g_settings_new_full(schema, backend, path));
}

} // namespace

Result<void, ShortcutError> GnomeCustomKeybinding::write(const Entry& entry)
{
    if (!isSupported())
        return ShortcutError {ShortcutError::Kind::unavailable};
    if (entry.binding.isEmpty())
        return ShortcutError {ShortcutError::Kind::invalid};
    const SettingsPtr list = open(m_listSchema, m_backend);
    const SettingsPtr ours = open(m_entrySchema, m_backend, entryPath);
    // Checked before anything is written, so a locked list or binding key returns
    // desktopBindingFailed with the stored values unchanged.
    if (!g_settings_is_writable(list.get(), "custom-keybindings") || !g_settings_is_writable(ours.get(), "binding"))
        return ShortcutError {ShortcutError::Kind::desktopBindingFailed};
    // The entry is complete before it is listed, so the settings daemon never binds half of it.
    const bool written = g_settings_set_string(ours.get(), "name", entry.name.toUtf8().constData())
        && g_settings_set_string(ours.get(), "command", entry.command.toUtf8().constData())
        && g_settings_set_string(ours.get(), "binding", entry.binding.toUtf8().constData());
    if (!written)
        return ShortcutError {ShortcutError::Kind::desktopBindingFailed};
    // Appended only when absent, so writing a new binding again never lists the path twice, and
    // the user's own paths keep their places.
    QStringList paths = listed(list.get());
    if (!paths.contains(QLatin1String(entryPath))) {
        paths << QString::fromLatin1(entryPath);
        if (!setListed(list.get(), paths))
            return ShortcutError {ShortcutError::Kind::desktopBindingFailed};
    }
    return {};
}

std::optional<GnomeCustomKeybinding::Entry> GnomeCustomKeybinding::read() const
{
    if (!isSupported())
        return std::nullopt;
    const SettingsPtr list = open(m_listSchema, m_backend);
    // Values stored at entryPath but not listed count as no entry.
    if (!listed(list.get()).contains(QLatin1String(entryPath)))
        return std::nullopt;
    const SettingsPtr ours = open(m_entrySchema, m_backend, entryPath);
    return Entry {stringOf(ours.get(), "name"), stringOf(ours.get(), "command"), stringOf(ours.get(), "binding")};
}

void GnomeCustomKeybinding::remove()
{
    if (!isSupported())
        return;
    const SettingsPtr list = open(m_listSchema, m_backend);
    QStringList paths = listed(list.get());
    // removeAll returns the count removed, so the list is rewritten only when it held the path.
    if (paths.removeAll(QLatin1String(entryPath)) > 0)
        setListed(list.get(), paths);
    const SettingsPtr ours = open(m_entrySchema, m_backend, entryPath);
    // Resetting returns each key to its schema default, so a later read of an unlisted entry finds
    // nothing of ours.
    for (const char* key : {"name", "command", "binding"})
        g_settings_reset(ours.get(), key);
}
