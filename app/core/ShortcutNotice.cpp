#include "core/ShortcutNotice.h"

#include "core/AppState.h"
#include "log/Log.h"
#include "platform/DesktopNotification.h"
#include "platform/GlobalShortcut.h"
#include "store/SharedStore.h"

#include <QCoreApplication>
#include <QPointer>

namespace ShortcutNotice {

void registerAtLaunch(GlobalShortcut& shortcut, AppState& session, QDBusConnection bus)
{
    const QKeySequence wanted = GlobalShortcut::storedShortcut();
    auto registered = shortcut.registerStoredShortcut();
    if (registered) {
        qCInfo(lcMeravox) << "global shortcut" << shortcut.shortcut().toString(QKeySequence::PortableText);
        return;
    }
    qCInfo(lcMeravox) << "global shortcut unavailable:" << registered.error().description();
    // A compositor's configuration cannot be read back: once told its line, the user may well have
    // added it, so the same line is not told at every launch.
    if (const QString line = registered.error().configLine; !line.isEmpty()) {
        if (SharedStore::value(SharedStore::Key::shortcutLineTold) == line)
            return;
        SharedStore::setValue(SharedStore::Key::shortcutLineTold, line);
    }
    const QString notice = registered.error().notice(wanted.toString(QKeySequence::NativeText));
    session.setShortcutNotice(notice);
    DesktopNotification::show(
        QCoreApplication::translate("ShortcutNotice", "The Meravox shortcut doesn't work"), notice, bus);
    // Once a shortcut is held (chosen in Settings), the notice has served.
    QObject::connect(&shortcut, &GlobalShortcut::shortcutChanged, &session, [&shortcut, session = QPointer(&session)] {
        if (session && !shortcut.shortcut().isEmpty())
            session->setShortcutNotice(std::nullopt);
    });
}

} // namespace ShortcutNotice
