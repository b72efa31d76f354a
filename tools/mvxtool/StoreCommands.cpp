// Inspecting and editing the shared settings from a terminal.
#include "MvxCommand.h"
#include "kit/store/QuotaSnapshot.h"
#include "kit/store/SharedStore.h"

#include <cstdio>

namespace {

int settings(const QStringList& args)
{
    SettingsStore& store = SharedStore::store();
    // args.value returns an empty string past the end, so any argument shape that matches no
    // branch falls through to the usage message.
    if (args.value(0) == QLatin1String("path") && args.size() == 1) {
        std::printf("%s\n", qPrintable(store.filePath()));
        return 0;
    }
    if (args.value(0) == QLatin1String("get") && args.size() == 2) {
        // Fails when the key is missing or holds something other than a string; there is no way to
        // tell which.
        const auto value = store.stringValue(args[1]);
        if (!value) {
            std::fprintf(stderr, "mvxtool: %s is not set (or not a string)\n", qPrintable(args[1]));
            return 1;
        }
        std::printf("%s\n", qPrintable(*value));
        return 0;
    }
    if (args.value(0) == QLatin1String("set") && args.size() == 3) {
        // Always stores a string value; nothing is printed.
        store.setString(args[1], args[2]);
        return 0;
    }
    if (args.value(0) == QLatin1String("unset") && args.size() == 2) {
        store.remove(args[1]);
        return 0;
    }
    std::fprintf(stderr, "usage: mvxtool settings path | get KEY | set KEY VALUE | unset KEY\n");
    return 2;
}

int quota(const QStringList&)
{
    const QuotaSnapshot snapshot = QuotaSnapshot::load();
    const auto& tier = snapshot.tier;
    const auto& limit = snapshot.limitSeconds;
    const auto& remaining = snapshot.remainingSeconds;
    const auto& best = snapshot.bestAllowed;
    const auto& updated = snapshot.updatedAt;
    // Formats any optional number, using "-" when it is absent.
    auto show = [](const auto& v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    // creditSeconds is not optional, so it is always printed as a number. bestAllowed has three
    // states (yes, no, or "-" when unknown), and updatedAt is printed as ISO text with
    // milliseconds.
    std::printf("tier: %s\nlimit: %s\nremaining today: %s\ncredit: %lld\nbest allowed: %s\nupdated: %s\n",
        qPrintable(tier.value_or(QStringLiteral("-"))), qPrintable(show(limit)), qPrintable(show(remaining)),
        static_cast<long long>(snapshot.creditSeconds), best ? (*best ? "yes" : "no") : "-",
        updated ? qPrintable(updated->toString(Qt::ISODateWithMs)) : "-");
    return 0;
}

const MvxCommandRegistration settingsCommand {
    {QStringLiteral("settings"), QStringLiteral("path | get KEY | set KEY VALUE | unset KEY"), settings}};
const MvxCommandRegistration quotaCommand {
    {QStringLiteral("quota"), QStringLiteral("show the stored quota snapshot"), quota}};

} // namespace
