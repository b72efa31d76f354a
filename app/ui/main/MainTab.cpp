/*
 * Maps each MainTab to a fixed identifier, a translated title and a symbol name, each through a
 * switch over the enum. fromRawValue inverts rawValue by scanning MainTabs::all, so it recognises
 * only tabs listed there and returns nullopt for any other string. Titles are translated on every
 * call, so they follow the current interface language.
 */
#include "app/ui/main/MainTab.h"

#include <QCoreApplication>

namespace MainTabs {

QString rawValue(MainTab tab)
{
    switch (tab) {
    case MainTab::impact:
        return QStringLiteral("impact");
    case MainTab::dictate:
        return QStringLiteral("dictate");
    case MainTab::history:
        return QStringLiteral("history");
    case MainTab::settings:
        return QStringLiteral("settings");
    case MainTab::account:
        return QStringLiteral("account");
    }
    // Reached only for a value outside the enum's named tabs; all five are handled above.
    return {};
}

std::optional<MainTab> fromRawValue(const QString& raw)
{
    // A linear scan through the five tabs, comparing each one's raw value.
    for (MainTab tab : all) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

QString title(MainTab tab)
{
    switch (tab) {
    case MainTab::impact:
        // Looked up under the "MainTab" context at call time, not cached.
        return QCoreApplication::translate("MainTab", "Impact");
    case MainTab::dictate:
        return QCoreApplication::translate("MainTab", "Dictate");
    case MainTab::history:
        return QCoreApplication::translate("MainTab", "History");
    case MainTab::settings:
        return QCoreApplication::translate("MainTab", "Settings");
    case MainTab::account:
        return QCoreApplication::translate("MainTab", "Account");
    }
    return {};
}

QString symbol(MainTab tab)
{
    switch (tab) {
    case MainTab::impact:
        return QStringLiteral("chart.bar.xaxis");
    case MainTab::dictate:
        return QStringLiteral("mic.fill");
    case MainTab::history:
        return QStringLiteral("clock.arrow.circlepath");
    case MainTab::settings:
        return QStringLiteral("gearshape");
    case MainTab::account:
        return QStringLiteral("person.crop.circle");
    }
    return {};
}

} // namespace MainTabs
