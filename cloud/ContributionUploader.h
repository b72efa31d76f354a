#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

// Shares a consenting user's recording and transcript for training: the clip goes to the
// backend's bucket as WAV, then one row describing it. Silent: nothing is retried or shown.
namespace ContributionUploader {

inline constexpr double maxDurationSeconds = 60;

// Checks consent and limits at once; the upload then runs on its own. The returned task may be
// dropped (it keeps running) or awaited to know when the upload has ended.
QCoro::Task<> submit(std::vector<float> samples, QString spokenText, std::optional<QString> finalText, double duration);

// The row for an uploaded clip.
QJsonObject makeRow(const QString& spoken, const std::optional<QString>& final, const QString& device,
    const QString& audioPath, double duration, const QString& languageMode);

// Seconds to one decimal, halves away from zero.
double roundedDuration(double seconds);

} // namespace ContributionUploader
