#include "history/TranscriptionEntry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QTimeZone>

#include <cmath>

namespace {

// Timestamps count seconds from 2001-01-01 00:00:00 UTC, the reference date of the files'
// original writer.
constexpr qint64 referenceDateMSecsSinceEpoch = 978307200000LL;
// Far beyond any real date, and small enough that the millisecond count cannot overflow.
constexpr double maxAbsTimestampSeconds = 1e12;

const QString kId = QStringLiteral("id");
const QString kText = QStringLiteral("text");
const QString kTimestamp = QStringLiteral("timestamp");
const QString kDuration = QStringLiteral("durationSeconds");
const QString kLane = QStringLiteral("lane");
const QString kSourceFileName = QStringLiteral("sourceFileName");

bool isCanonicalUuid(const QString& s)
{
    if (s.size() != 36)
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QLatin1Char('-'))
                return false;
        } else if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                       || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                       || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
            return false;
        }
    }
    return true;
}

} // namespace

TranscriptionEntry TranscriptionEntry::make(const QString& text, double durationSeconds, std::optional<Lane> lane,
    std::optional<QString> sourceFileName, const QDateTime& now)
{
    TranscriptionEntry entry;
    entry.id = QUuid::createUuid();
    entry.text = text;
    entry.timestamp = now;
    entry.durationSeconds = durationSeconds;
    entry.lane = lane;
    entry.sourceFileName = std::move(sourceFileName);
    return entry;
}

QString TranscriptionEntry::laneRawValue(Lane lane)
{
    switch (lane) {
    case Lane::localEnglish:
        return QStringLiteral("localEnglish");
    case Lane::cloud:
        return QStringLiteral("cloud");
    }
    return {};
}

std::optional<TranscriptionEntry::Lane> TranscriptionEntry::laneFromRawValue(const QString& raw)
{
    if (raw == QLatin1String("localEnglish"))
        return Lane::localEnglish;
    if (raw == QLatin1String("cloud"))
        return Lane::cloud;
    return std::nullopt;
}

QString TranscriptionEntry::idString() const
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QJsonObject> TranscriptionEntry::toJson() const
{
    if (!std::isfinite(durationSeconds) || !timestamp.isValid())
        return std::nullopt;
    QJsonObject object;
    object.insert(kId, idString());
    object.insert(kText, text);
    object.insert(
        kTimestamp, static_cast<double>(timestamp.toMSecsSinceEpoch() - referenceDateMSecsSinceEpoch) / 1000.0);
    object.insert(kDuration, durationSeconds);
    if (lane)
        object.insert(kLane, laneRawValue(*lane));
    if (sourceFileName)
        object.insert(kSourceFileName, *sourceFileName);
    return object;
}

std::optional<TranscriptionEntry> TranscriptionEntry::fromJson(const QJsonObject& object)
{
    const QJsonValue id = object.value(kId);
    const QJsonValue text = object.value(kText);
    const QJsonValue timestamp = object.value(kTimestamp);
    const QJsonValue duration = object.value(kDuration);
    if (!id.isString() || !text.isString() || !timestamp.isDouble() || !duration.isDouble())
        return std::nullopt;
    if (!isCanonicalUuid(id.toString()))
        return std::nullopt;
    const double seconds = timestamp.toDouble();
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxAbsTimestampSeconds || !std::isfinite(duration.toDouble()))
        return std::nullopt;

    TranscriptionEntry entry;
    entry.id = QUuid::fromString(id.toString());
    entry.text = text.toString();
    entry.timestamp = QDateTime::fromMSecsSinceEpoch(
        referenceDateMSecsSinceEpoch + static_cast<qint64>(std::llround(seconds * 1000.0)), QTimeZone::utc());
    entry.durationSeconds = duration.toDouble();

    const QJsonValue lane = object.value(kLane);
    if (lane.isString()) {
        entry.lane = laneFromRawValue(lane.toString());
        if (!entry.lane)
            return std::nullopt;
    } else if (!lane.isUndefined() && !lane.isNull()) {
        return std::nullopt;
    }

    const QJsonValue fileName = object.value(kSourceFileName);
    if (fileName.isString())
        entry.sourceFileName = fileName.toString();
    else if (!fileName.isUndefined() && !fileName.isNull())
        return std::nullopt;
    return entry;
}

std::optional<QByteArray> TranscriptionEntry::encodeList(const QList<TranscriptionEntry>& entries)
{
    QJsonArray array;
    for (const TranscriptionEntry& entry : entries) {
        std::optional<QJsonObject> object = entry.toJson();
        if (!object)
            return std::nullopt;
        array.append(*object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<TranscriptionEntry>> TranscriptionEntry::decodeList(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    QList<TranscriptionEntry> entries;
    entries.reserve(array.size());
    for (const QJsonValue& value : array) {
        if (!value.isObject())
            return std::nullopt;
        std::optional<TranscriptionEntry> entry = fromJson(value.toObject());
        if (!entry)
            return std::nullopt;
        entries.append(std::move(*entry));
    }
    return entries;
}
