/*
 * Parses the release feed's JSON into releases and picks the newest one a given version should
 * see. `parse` rejects the whole feed only when its top level is wrong. Otherwise it drops single
 * entries with no parsable version or no acceptable page, and single download links that are not
 * acceptable. `newestAbove` builds on `newest`, which applies the pre-release rule to the parsed
 * list.
 */
#include "app/updates/UpdateFeed.h"

#include "kit/store/BackendConfiguration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace UpdateFeed {

namespace {

// Delegates to the backend configuration's URL rule, so feed links are judged by the same rule as
// backend addresses.
bool acceptableLink(const QUrl& url)
{
    return BackendConfiguration::isAcceptableURL(url);
}

} // namespace

Result<QList<UpdateRelease>, UpdateError> parse(const QByteArray& bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // A JSON error, a top level that is not an object, or a "releases" value that is not an array
    // fails the whole feed.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()
        || !document.object().value(QStringLiteral("releases")).isArray())
        return UpdateError {UpdateError::Kind::malformedFeed};

    QList<UpdateRelease> releases;
    for (const QJsonValue& item : document.object().value(QStringLiteral("releases")).toArray()) {
        // `toObject` on a value that is not an object gives an empty object, and the entry then
        // meets the checks below.
        const QJsonObject object = item.toObject();
        const auto version = AppVersion::parse(object.value(QStringLiteral("version")).toString());
        // In StrictMode an address with invalid characters becomes an invalid URL instead of being
        // corrected.
        const QUrl page(object.value(QStringLiteral("page")).toString(), QUrl::StrictMode);
        if (!version || !acceptableLink(page))
            continue;
        UpdateRelease release {*version, {}, {}, {}, page, {}};
        // A missing or non-ISO date leaves an invalid QDate, but the release is still kept.
        release.date = QDate::fromString(object.value(QStringLiteral("date")).toString(), Qt::ISODate);
        const QJsonObject notes = object.value(QStringLiteral("notes")).toObject();
        release.notesEnglish = notes.value(QStringLiteral("en")).toString();
        release.notesAmharic = notes.value(QStringLiteral("am")).toString();
        const QJsonObject downloads = object.value(QStringLiteral("downloads")).toObject();
        // A rejected download link drops only that link, not the release.
        for (auto it = downloads.begin(); it != downloads.end(); ++it) {
            const QUrl link(it.value().toString(), QUrl::StrictMode);
            if (acceptableLink(link))
                release.downloads.insert(it.key(), link);
        }
        releases.append(std::move(release));
    }
    return releases;
}

std::optional<UpdateRelease> newest(const QList<UpdateRelease>& releases, const AppVersion& current)
{
    std::optional<UpdateRelease> best;
    for (const UpdateRelease& release : releases) {
        // A build that is not a pre-release never sees a pre-release as newest; a pre-release
        // build compares both kinds.
        if (release.version.isPreRelease() && !current.isPreRelease())
            continue;
        // The strict comparison keeps the first of several equal versions in feed order.
        if (!best || release.version > best->version)
            best = release;
    }
    return best;
}

std::optional<UpdateRelease> newestAbove(const QList<UpdateRelease>& releases, const AppVersion& current)
{
    auto candidate = newest(releases, current);
    // A release equal to `current` is not an update; only one strictly above it is returned.
    if (candidate && candidate->version > current)
        return candidate;
    return std::nullopt;
}

} // namespace UpdateFeed
