/*
 * Uploads a consenting user's recording for training. submit filters by consent, spoken text,
 * sample count, duration and configuration, then upload encodes the samples to WAV on a worker
 * thread, stores the clip under the device's folder, and only after that clip is accepted posts
 * one JSON row that names it. Both requests carry the backend's anonymous key, never a session
 * token, and every failure ends the upload without a retry or a message.
 */
#include "ContributionUploader.h"

#include "Backend.h"

#include "kit/audio/WavEncoder.h"
#include "kit/store/DeviceID.h"
#include "kit/store/SharedStore.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QJsonDocument>
#include <QtConcurrent>

#include <cmath>

namespace ContributionUploader {

namespace {

constexpr double uploadTimeoutSeconds = 60;

QNetworkRequest anonymousRequest(const QUrl& url, const QByteArray& contentType)
{
    QNetworkRequest request = Backend::request(url, uploadTimeoutSeconds);
    const QByteArray key = Backend::anonKey().toUtf8();
    request.setRawHeader("apikey", key);
    request.setRawHeader("Authorization", "Bearer " + key);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return request;
}

QCoro::Task<> upload(std::vector<float> samples, QString spoken, std::optional<QString> final, double duration,
    QString device, QString languageMode)
{
    // The span points into samples, which lives in the coroutine frame and outlives the awaited
    // encoding, so the worker reads the audio without a copy.
    const std::span<const float> all(samples);
    QFuture<QByteArray> encoding = QtConcurrent::run([all] { return WavEncoder::encode(all); });
    const QByteArray wav = co_await encoding;
    // The device id, then the current epoch milliseconds, then ".wav". The same path goes into the
    // row's audio_path, so the row points at the stored clip.
    const QString path
        = device + QLatin1Char('/') + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".wav");
    const QByteArray method = QByteArrayLiteral("POST");

    const QNetworkRequest clipRequest
        = anonymousRequest(Backend::projectURL(QStringLiteral("storage/v1/object/clips/") + path), "audio/wav");
    const Result<BackendReply, NetworkError> clip = co_await Backend::send(clipRequest, method, wav);
    // A network failure or a non-success status stops before the row is posted, so no row names a
    // clip that was not stored.
    if (!clip.ok() || !clip->isSuccess())
        co_return;

    QNetworkRequest rowRequest
        = anonymousRequest(Backend::projectURL(QStringLiteral("rest/v1/contributions")), "application/json");
    rowRequest.setRawHeader("Prefer", "return=minimal");
    const QByteArray row
        = QJsonDocument(makeRow(spoken, final, device, path, duration, languageMode)).toJson(QJsonDocument::Compact);
    // The row's reply is not examined; a failure here leaves the stored clip without a row.
    co_await Backend::send(rowRequest, method, row);
}

} // namespace

double roundedDuration(double seconds)
{
    // Scales to tenths and rounds with std::round, which rounds halves away from zero: 12.34
    // becomes 123.4, then 123, then 12.3; 0.25 becomes 2.5, then 3, then 0.3.
    return std::round(seconds * 10) / 10;
}

QJsonObject makeRow(const QString& spoken, const std::optional<QString>& final, const QString& device,
    const QString& audioPath, double duration, const QString& languageMode)
{
    QJsonObject row;
    row.insert(QStringLiteral("prompt_id"), QStringLiteral("app_freeform"));
    row.insert(QStringLiteral("prompt_text"), QString());
    row.insert(QStringLiteral("spoken_text"), spoken);
    row.insert(QStringLiteral("speaker_id"), device);
    row.insert(QStringLiteral("audio_path"), audioPath);
    row.insert(QStringLiteral("duration_seconds"), roundedDuration(duration));
    row.insert(QStringLiteral("user_agent"), QStringLiteral("app;lang=") + languageMode);
    // A suggestion is added only when there is a non-empty final text that differs from the spoken
    // one, so an unedited transcript sends no suggestion.
    if (final && !final->isEmpty() && *final != spoken)
        row.insert(QStringLiteral("suggestion"), *final);
    return row;
}

QCoro::Task<> submit(std::vector<float> samples, QString spokenText, std::optional<QString> finalText, double duration)
{
    // Consent is checked before anything else, so without it no text is trimmed and no id is read.
    if (!SharedStore::value(SharedStore::Key::dataSharingConsent))
        co_return;
    const QString spoken = spokenText.trimmed();
    // A NaN duration fails this test too: nothing unknown-length is shared.
    if (spoken.isEmpty() || samples.empty() || !(duration <= maxDurationSeconds))
        co_return;
    if (!Backend::isConfigured())
        co_return;
    std::optional<QString> final;
    // Trimmed like spoken, so makeRow's comparison is not thrown off by surrounding whitespace
    // alone.
    if (finalText)
        final = finalText->trimmed();
    const QString device = DeviceID::current();
    const QString language = rawValue(SharedStore::dictationLanguage());
    // The samples move into the upload task, whose frame then owns them for the encoding.
    QCoro::Task<> running = upload(std::move(samples), spoken, final, duration, device, language);
    co_await running;
}

} // namespace ContributionUploader
