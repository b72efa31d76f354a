#pragma once

#include "app/updates/AppVersion.h"
#include "app/updates/UpdateError.h"
#include "app/updates/UpdateRelease.h"
#include "kit/core/Result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QUrl>

#include <chrono>
#include <optional>

// What one check found.
struct UpdateCheckResult {
    AppVersion current;
    // The newest release in the feed (a pre-release only when we are one).
    std::optional<UpdateRelease> latest;
    // The release to announce: `latest` when it is above `current`.
    std::optional<UpdateRelease> available;
    QDateTime checkedAt;
};

// One check: fetch the feed and its signature, verify, parse, compare.
namespace UpdateCheck {

struct Source {
    QUrl feedURL;
    // 32 bytes in base64.
    QByteArray publicKey;
};

inline constexpr std::chrono::seconds defaultTimeout {20};

// This program's version.
AppVersion currentVersion();
// The build's feed address and key, each overridden by its setting; a feed address that is not
// https (or loopback http) is ignored with a log line, as the backend's is.
Source configuredSource();
// "<feed>.sig": the signature lives beside the feed, at its path with ".sig" appended.
QUrl signatureURL(const QUrl& feedURL);

// The whole check ends within `timeout`, however slowly the server answers.
QCoro::Task<Result<UpdateCheckResult, UpdateError>> run(
    Source source, AppVersion current, std::chrono::milliseconds timeout = defaultTimeout);

} // namespace UpdateCheck
