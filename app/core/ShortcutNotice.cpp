#include "app/core/ShortcutNotice.h"

#include "app/core/AppState.h"
#include "app/platform/DesktopNotification.h"
#include "app/platform/GlobalShortcut.h"
#include "kit/log/Log.h"
#include "kit/store/SharedStore.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>
#include <utility>

namespace ShortcutNotice {

namespace {

void tell(const ShortcutError& error, const QKeySequence& wanted, SessionPublisher& session, QDBusConnection bus)
{
    qCInfo(lcMeravox) << "global shortcut unavailable:" << error.description();
    // A compositor's configuration cannot be read back: once told its line, the user may well have
    // added it, so the same line is not told at every launch.
    if (const QString line = error.configLine; !line.isEmpty()) {
        if (SharedStore::value(SharedStore::Key::shortcutLineTold) == line)
            return;
        SharedStore::setValue(SharedStore::Key::shortcutLineTold, line);
    }
    const QString notice = error.notice(wanted.toString(QKeySequence::NativeText));
    session.setShortcutNotice(notice);
    DesktopNotification::show(
        QCoreApplication::translate("ShortcutNotice", "The Meravox shortcut doesn't work"), notice, bus);
}

} // namespace

void registerAtLaunch(GlobalShortcut& shortcut, AppState& session, QDBusConnection bus)
{
    const QKeySequence wanted = GlobalShortcut::storedShortcut();
    auto registered = shortcut.registerStoredShortcut();
    if (registered) {
        qCInfo(lcMeravox) << "global shortcut" << shortcut.shortcut().toString(QKeySequence::PortableText);
        // A desktop service may turn the chord down later (the GlobalShortcuts portal answers
        // after launch): told then, once.
        auto told = std::make_shared<bool>(false);
        QObject::connect(&shortcut, &GlobalShortcut::registrationFailed, &session,
            [wanted, bus, told, session = QPointer(&session)](const ShortcutError& error) {
                if (session && !std::exchange(*told, true))
                    tell(error, wanted, *session, bus);
            });
    } else {
        tell(registered.error(), wanted, session, bus);
    }
    // Once a shortcut is held (chosen in Settings), the notice has served.
    QObject::connect(&shortcut, &GlobalShortcut::shortcutChanged, &session, [&shortcut, session = QPointer(&session)] {
        if (session && !shortcut.shortcut().isEmpty())
            static_cast<SessionPublisher&>(*session).setShortcutNotice(std::nullopt);
    });
}

} // namespace ShortcutNotice
