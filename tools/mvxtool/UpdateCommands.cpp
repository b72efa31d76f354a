// Asking the release feed whether a newer version is out, as the program's update service does.
#include "MvxCommand.h"

#if MERAVOX_UPDATES_ENABLED
#include "app/updates/UpdateCheck.h"
#include "kit/store/BackendConfiguration.h"

#include <QCoroTask>

#include <cstdio>
#include <optional>

namespace {

int updateCheck(const QStringList& args)
{
    // Starts from the configured source; --feed replaces only the feed address and keeps the rest.
    UpdateCheck::Source source = UpdateCheck::configuredSource();
    if (args.size() == 2 && args[0] == QLatin1String("--feed")) {
        source.feedURL = QUrl(args[1]);
        // Checked here so that a bad --feed is misuse (status 2), not a failed check (status 1).
        if (!BackendConfiguration::isAcceptableURL(source.feedURL)) {
            std::fprintf(stderr, "mvxtool: the feed must be an https:// or loopback http:// address\n");
            return 2;
        }
    } else if (!args.isEmpty()) {
        std::fprintf(stderr, "usage: mvxtool update-check [--feed URL]\n");
        return 2;
    }
    const AppVersion current = UpdateCheck::currentVersion();
    // Result has no empty state, which waitFor needs: the answer lands in an optional instead.
    std::optional<Result<UpdateCheckResult, UpdateError>> answer;
    // The lambda coroutine takes source and current by value, so its frame owns them for the whole
    // await. out refers to answer, which outlives waitFor.
    QCoro::waitFor([](auto& out, UpdateCheck::Source source, AppVersion current) -> QCoro::Task<> {
        out.emplace(co_await UpdateCheck::run(std::move(source), std::move(current)));
    }(answer, source, current));
    const auto& result = *answer;
    if (!result) {
        std::fprintf(stderr, "mvxtool: %s\n", qPrintable(result.error().description()));
        return 1;
    }
    // latest prints "-" when the result carries none.
    std::printf("current=%s latest=%s available=%s\n", qPrintable(current.toString()),
        result->latest ? qPrintable(result->latest->version.toString()) : "-", result->available ? "yes" : "no");
    return 0;
}

const MvxCommandRegistration updateCheckCommand {{QStringLiteral("update-check"),
    QStringLiteral("[--feed URL]  ask the signed release feed for a newer version"), updateCheck}};

} // namespace
#endif
