/*
 * Creates the one notifier on first use and never deletes it; if it was made off the application's
 * thread, it is moved there.
 */
#include "kit/store/SettingsNotifier.h"

#include <QCoreApplication>
#include <QThread>

SettingsNotifier& SettingsNotifier::instance()
{
    static SettingsNotifier* notifier = [] {
        auto* created = new SettingsNotifier;
        if (QCoreApplication* app = QCoreApplication::instance(); app && created->thread() != app->thread())
            created->moveToThread(app->thread());
        return created;
    }();
    return *notifier;
}
