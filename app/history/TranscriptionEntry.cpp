/*
 * Creates history entries and converts lists of them to and from the history file's JSON array.
 * encodeList writes the JSON text itself, with its own string escaping and shortest round-trip
 * numbers. decodeList parses with QJsonDocument and checks each object through fromJson. Decoding
 * is all-or-nothing: one bad element makes the whole list fail to decode. Timestamps are stored as
 * seconds from the reference date via JsonValues.
 */
#include "app/history/TranscriptionEntry.h"

#include "kit/core/JsonValues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>
#include <QTimeZone>

#include <cmath>

namespace {

// Decoding reads these keys, but encodeList spells the same names in its literals, so a rename
// must change both places.
const QString kId = QStringLiteral("id");
const QString kText = QStringLiteral("text");
const QString kTimestamp = QStringLiteral("timestamp");
const QString kDuration = QStringLiteral("durationSeconds");
const QString kLane = QStringLiteral("lane");
const QString kSourceFileName = QStringLiteral("sourceFileName");

// Accepts only 8-4-4-4-12 groups of hex digits with hyphens, in either case; braced or other forms
// are rejected.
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

// Escapes the quote, the backslash and bytes below 0x20. Bytes from 0x80 up belong to UTF-8
// sequences and pass through unchanged, which JSON allows.
void appendString(QByteArray& json, const QString& text)
{
    static constexpr char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    json.append('"');
    // Bytes that need no escaping are appended in batches rather than one by one.
    qsizetype run = 0; // start of the bytes that need no escaping
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        json.append(utf8.constData() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            json.append("\\\"");
            break;
        case '\\':
            json.append("\\\\");
            break;
        case '\n':
            json.append("\\n");
            break;
        case '\r':
            json.append("\\r");
            break;
        case '\t':
            json.append("\\t");
            break;
        default:
            json.append("\\u00").append(hex[c >> 4]).append(hex[c & 0xF]);
        }
    }
    json.append(utf8.constData() + run, utf8.size() - run);
    json.append('"');
}

void appendNumber(QByteArray& json, double value)
{
    // FloatingPointShortest writes the fewest digits that read back as the same double, so 0.1 is
    // written as "0.1" and survives a round trip.
    json.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

} // namespace

TranscriptionEntry TranscriptionEntry::make(const QString& text, double durationSeconds, std::optional<Lane> lane,
    std::optional<QString> sourceFileName, const QDateTime& now)
{
    TranscriptionEntry entry;
    // Each call draws a fresh random id.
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
    // The decoder accepts either case, so this upper-case form reads back.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<TranscriptionEntry> TranscriptionEntry::fromJson(const QJsonObject& object)
{
    const QJsonValue id = object.value(kId);
    const QJsonValue text = object.value(kText);
    const QJsonValue timestamp = object.value(kTimestamp);
    const QJsonValue duration = object.value(kDuration);
    // All four fields are required. A missing key reads as undefined and fails these type checks.
    if (!id.isString() || !text.isString() || !timestamp.isDouble() || !duration.isDouble())
        return std::nullopt;
    if (!isCanonicalUuid(id.toString()))
        return std::nullopt;
    const double seconds = timestamp.toDouble();
    // A timestamp that is not finite or lies beyond the JsonValues bound rejects the entry; the
    // duration only has to be finite.
    if (!std::isfinite(seconds) || std::fabs(seconds) > JsonValues::largestReferenceSeconds
        || !std::isfinite(duration.toDouble()))
        return std::nullopt;

    TranscriptionEntry entry;
    entry.id = QUuid::fromString(id.toString());
    entry.text = text.toString();
    // Timestamps count seconds from the 2001 reference date.
    entry.timestamp = JsonValues::dateFromReferenceSeconds(seconds);
    entry.durationSeconds = duration.toDouble();

    // lane is optional: absent or null leaves it unset, while an unknown string or any other type
    // rejects the whole entry.
    const QJsonValue lane = object.value(kLane);
    if (lane.isString()) {
        entry.lane = laneFromRawValue(lane.toString());
        if (!entry.lane)
            return std::nullopt;
    } else if (!lane.isUndefined() && !lane.isNull()) {
        return std::nullopt;
    }

    // sourceFileName follows the same rule as lane: absent or null is fine, any non-string
    // rejects.
    const QJsonValue fileName = object.value(kSourceFileName);
    if (fileName.isString())
        entry.sourceFileName = fileName.toString();
    else if (!fileName.isUndefined() && !fileName.isNull())
        return std::nullopt;
    return entry;
}

std::optional<QByteArray> TranscriptionEntry::encodeList(const QList<TranscriptionEntry>& entries)
{
    // Written by hand: the whole list is rewritten after every change, and building a QJsonArray
    // first costs several times more than the text itself.
    QByteArray json;
    // A rough size guess, so the buffer seldom grows while appending.
    json.reserve(64 + entries.size() * 256);
    json.append('[');
    for (const TranscriptionEntry& entry : entries) {
        // One bad entry aborts the whole encode; merge then reports that an entry could not be
        // encoded.
        if (!std::isfinite(entry.durationSeconds) || !entry.timestamp.isValid())
            return std::nullopt;
        // A size above 1 means an entry follows the opening bracket, so the first entry gets no
        // comma.
        if (json.size() > 1)
            json.append(',');
        // idString holds only hex digits and hyphens, so it needs no escaping and toLatin1 loses
        // nothing.
        json.append(R"({"id":")").append(entry.idString().toLatin1());
        json.append(R"(","text":)");
        appendString(json, entry.text);
        json.append(R"(,"timestamp":)");
        appendNumber(json, JsonValues::secondsSinceReferenceDate(entry.timestamp));
        json.append(R"(,"durationSeconds":)");
        appendNumber(json, entry.durationSeconds);
        // An unset lane or file name is left out rather than written as null; fromJson accepts
        // both forms.
        if (entry.lane) {
            json.append(R"(,"lane":)");
            appendString(json, laneRawValue(*entry.lane));
        }
        if (entry.sourceFileName) {
            json.append(R"(,"sourceFileName":)");
            appendString(json, *entry.sourceFileName);
        }
        json.append('}');
    }
    json.append(']');
    return json;
}

std::optional<QList<TranscriptionEntry>> TranscriptionEntry::decodeList(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A parse error or a top-level value that is not an array fails; an empty array gives an empty
    // list.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    QList<TranscriptionEntry> entries;
    entries.reserve(array.size());
    for (const QJsonValue& value : array) {
        // A single element that is not an object rejects the whole list.
        if (!value.isObject())
            return std::nullopt;
        std::optional<TranscriptionEntry> entry = fromJson(value.toObject());
        if (!entry)
            return std::nullopt;
        entries.append(std::move(*entry));
    }
    return entries;
}
