#pragma once

#include "CloudError.h"
#include "kit/core/Result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

#include <optional>
#include <vector>

// The client of the backend's functions: transcription of 16 kHz mono samples in pipelined
// chunks, text correction, the consent and performance events and the quota probe. It keeps no
// instance state; the chunk cache and the Opus-refused flag are process-wide.
namespace ProxyService {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Chunks of at most 58 s are planned; WAV uploads are kept to 50 s.
inline constexpr qsizetype plannedChunkSamples = 928'000;
inline constexpr qsizetype wavChunkSamples = 800'000;
inline constexpr int opusBitRate = 24'000;

// The samples as text: chunks joined with single spaces, empty chunk texts left out. An empty
// buffer gives "" without a request. Stores the quota the backend reports before returning.
QCoro::Task<Result<QString, CloudError>> transcribe(std::vector<float> samples, bool applyCorrection = false);

// The corrected text, or text itself on any failure; never fails.
QCoro::Task<QString> correct(QString text);

// True when the backend reported a quota and it was stored.
QCoro::Task<bool> probeQuota();

// Fire and forget: the reply and any error are ignored.
QCoro::Task<> recordConsent(bool consent, QString source);

struct PerformanceReport {
    QString flow;
    QString mode;
    QString outcome;
    double audioSeconds = 0;
    qint64 totalMs = 0;
    std::optional<qint64> transcribeMs;
    std::optional<qint64> correctMs;
    std::optional<qint64> deliveryMs;
};
// Sent with the anonymous key only and without device, time-zone or platform headers.
QCoro::Task<> reportPerformance(PerformanceReport report);

QString deviceID();

// A request to the function `name` with the common headers (platform, account token or anonymous
// key, device, time zone). Nothing when no backend is configured.
QCoro::Task<std::optional<QNetworkRequest>> makeRequest(QString name, Headers extraHeaders, double timeoutSeconds);

// Once the backend refuses an Ogg Opus upload, every later chunk of this process goes as WAV.
bool opusRefused();

// Tests only: forget the chunk cache and the Opus refusal.
void resetForTesting();

} // namespace ProxyService
