/*
 * Turns the account and the stored allowance into the account page's translated lines. The
 * functions keep no state, so the view and its tests can call them in any order. The optional
 * results are empty when there is nothing to show, and the view hides that row. creditLine formats
 * its figure through duration.
 */
#include "app/ui/account/AccountTexts.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// Every string is looked up under the one context "AccountTexts", whatever calls it.
QString tr(const char* text)
{
    return QCoreApplication::translate("AccountTexts", text);
}

} // namespace

namespace AccountTexts {

QString accountLine(const AccountKind& account, const QString& email)
{
    // A non-empty e-mail wins over the kind, so the switch only runs without one.
    if (!email.isEmpty())
        return email;
    switch (account.type) {
    case AccountKind::Type::anonymous:
        return tr("No account");
    case AccountKind::Type::apple:
        return tr("Signed in with Apple");
    case AccountKind::Type::google:
        return tr("Signed in with Google");
    case AccountKind::Type::other:
        break;
    }
    // The other kind falls through to the account's own stored text.
    return account.other;
}

QString planLine(const std::optional<QString>& tier, std::optional<qint64> limitSeconds, bool signedIn)
{
    // Without a stored tier, the sign-in state picks one: signed in reads as "account", else as
    // "free". Any tier string not listed below is named "Free plan".
    const QString effective = tier.value_or(signedIn ? QStringLiteral("account") : QStringLiteral("free"));
    QString name;
    if (effective == QLatin1String("beta"))
        name = tr("Beta access");
    else if (effective == QLatin1String("pro"))
        name = QStringLiteral("Pro");
    else if (effective == QLatin1String("unlimited"))
        name = tr("Unlimited");
    else if (effective == QLatin1String("account"))
        name = tr("Free plan · with account");
    else
        name = tr("Free plan");

    std::optional<qint64> minutes;
    // A stored limit of at least one second wins, and only without one do free and account fall
    // back to their fixed 3 and 7 minutes. For example, 20 s rounds to 0 and is raised to 1.
    if (limitSeconds && *limitSeconds >= 1)
        // Halves round away from zero: 90 s is 2 min/day.
        minutes = std::max<qint64>(1, std::llround(double(*limitSeconds) / 60.0));
    else if (effective == QLatin1String("free"))
        minutes = 3;
    else if (effective == QLatin1String("account"))
        minutes = 7;
    // Beta, pro or unlimited without a limit show the name alone.
    if (!minutes)
        return name;
    return tr("%1 · %2 min/day").arg(name).arg(*minutes);
}

std::optional<QString> remainingLine(std::optional<qint64> remainingSeconds, std::optional<qint64> limitSeconds)
{
    if (!remainingSeconds || !limitSeconds || *limitSeconds < 1)
        return std::nullopt;
    // Whole minutes, rounded down: 119 s left reads as 1 min, and a negative remainder reads as 0.
    return tr("%1 min left today · resets at midnight").arg(std::max<qint64>(0, *remainingSeconds) / 60);
}

std::optional<QString> creditLine(qint64 creditSeconds)
{
    if (creditSeconds < 1)
        return std::nullopt;
    return tr("Hours: %1 left").arg(duration(creditSeconds));
}

QString duration(qint64 seconds)
{
    const qint64 s = std::max<qint64>(0, seconds);
    const qint64 hours = s / 3600;
    const qint64 minutes = (s % 3600) / 60;
    // From an hour up, seconds never show, and minutes are dropped under one past the hour: 3630 s
    // gives "1 h", while 3660 s gives "1 h 1 m".
    if (s >= 3600)
        return s % 3600 < 60 ? tr("%1 h").arg(hours) : tr("%1 h %2 m").arg(hours).arg(minutes);
    // Below an hour, seconds show under a minute, and otherwise minutes rounded down show, so 119
    // s is "1 m".
    return s < 60 ? tr("%1 s").arg(s) : tr("%1 m").arg(minutes);
}

} // namespace AccountTexts
