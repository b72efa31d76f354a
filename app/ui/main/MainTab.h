#pragma once

#include <QString>

#include <array>
#include <optional>

// The main window's tabs, in sidebar order.
enum class MainTab { impact, dictate, history, settings, account };

namespace MainTabs {

inline constexpr std::array<MainTab, 5> all {
    MainTab::impact, MainTab::dictate, MainTab::history, MainTab::settings, MainTab::account};

// "impact", "dictate" …
QString rawValue(MainTab tab);
std::optional<MainTab> fromRawValue(const QString& raw);
// In the interface language.
QString title(MainTab tab);
// The symbol's resource name.
QString symbol(MainTab tab);

} // namespace MainTabs
