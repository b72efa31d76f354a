/*
 * Turns the stored plan tier and the remaining quota seconds into interface text, translated under
 * the SettingsView and QuotaChip contexts. Tiers are compared as exact lowercase strings, so any
 * other spelling falls through to the unknown-plan wording.
 */
#include "app/ui/settings/SettingsTexts.h"

#include <QCoreApplication>

namespace SettingsTexts {

QString planName(const std::optional<QString>& tier)
{
    // An absent tier becomes an empty string, which matches no tier and so reaches the fallback.
    const QString value = tier.value_or(QString());
    if (value == QLatin1String("free"))
        return QCoreApplication::translate("SettingsView", "Free");
    if (value == QLatin1String("account"))
        return QCoreApplication::translate("SettingsView", "Account");
    if (value == QLatin1String("beta"))
        return QCoreApplication::translate("SettingsView", "Beta");
    if (value == QLatin1String("unlimited"))
        return QCoreApplication::translate("SettingsView", "Unlimited");
    // Returned untranslated, unlike the other plan names.
    if (value == QLatin1String("pro"))
        return QStringLiteral("Pro");
    return QCoreApplication::translate("SettingsView", "Not yet known");
}

qint64 remainingMinutes(qint64 seconds)
{
    // Division truncates toward zero, so 125 gives 2 and −59 gives 0. From −60 down the branch
    // returns 0, so the result is never negative.
    return seconds < -59 ? 0 : seconds / 60;
}

QString remainingLine(qint64 seconds)
{
    return QCoreApplication::translate("QuotaChip", "%1 min left today").arg(remainingMinutes(seconds));
}

QString planDescription(const std::optional<QString>& tier)
{
    const QString value = tier.value_or(QString());
    if (value == QLatin1String("free"))
        return QCoreApplication::translate(
            "SettingsView", "3 minutes a day. Create an account to get 7 minutes a day.");
    if (value == QLatin1String("account"))
        return QCoreApplication::translate("SettingsView", "7 minutes a day.");
    if (value == QLatin1String("beta") || value == QLatin1String("unlimited") || value == QLatin1String("pro"))
        return QCoreApplication::translate("SettingsView", "All features unlocked.");
    return QCoreApplication::translate("SettingsView", "Shows up after your first dictation.");
}

} // namespace SettingsTexts
