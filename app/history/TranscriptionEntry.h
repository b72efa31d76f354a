#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One finished transcript as kept in the history.
struct TranscriptionEntry {
    enum class Lane { localEnglish, cloud };

    QUuid id;
    QString text;
    QDateTime timestamp;
    double durationSeconds = 0;
    std::optional<Lane> lane;
    std::optional<QString> sourceFileName;

    // A new entry with a fresh id.
    static TranscriptionEntry make(const QString& text, double durationSeconds, std::optional<Lane> lane,
        std::optional<QString> sourceFileName, const QDateTime& now = QDateTime::currentDateTimeUtc());

    static QString laneRawValue(Lane lane);
    static std::optional<Lane> laneFromRawValue(const QString& raw);

    // The id as stored: 36 characters, upper-case hexadecimal.
    QString idString() const;

    // std::nullopt when a required key is missing, a value has the wrong type or the lane is unknown.
    static std::optional<TranscriptionEntry> fromJson(const QJsonObject& object);

    // The whole history file: a compact JSON array, in list order. std::nullopt when a number
    // cannot be written as JSON (NaN or infinity).
    static std::optional<QByteArray> encodeList(const QList<TranscriptionEntry>& entries);
    // All or nothing: one bad entry makes the whole document undecodable.
    static std::optional<QList<TranscriptionEntry>> decodeList(const QByteArray& json);

    bool operator==(const TranscriptionEntry& other) const = default;
};
