#pragma once

#include "app/updates/UpdateError.h"
#include "app/updates/UpdateRelease.h"
#include "kit/core/Result.h"

#include <QByteArray>
#include <QList>

#include <optional>

// The release feed: {"releases": [{"version", "date", "notes": {"en", "am"}, "page",
// "downloads": {"deb": …}}]}. Unknown keys are ignored so the feed can grow; a release whose
// version does not parse, or whose page is not an https (or loopback http) address, is skipped,
// since nothing could be offered for it.
namespace UpdateFeed {

// Larger than any feed we would publish; a bigger reply is refused before it is parsed.
inline constexpr qint64 maximumBytes = 1024 * 1024;

Result<QList<UpdateRelease>, UpdateError> parse(const QByteArray& bytes);

// The newest release above `current`; pre-releases only count when `current` is one.
std::optional<UpdateRelease> newestAbove(const QList<UpdateRelease>& releases, const AppVersion& current);
// The newest release of all (what "latest" reports), pre-releases by the same rule.
std::optional<UpdateRelease> newest(const QList<UpdateRelease>& releases, const AppVersion& current);

} // namespace UpdateFeed
