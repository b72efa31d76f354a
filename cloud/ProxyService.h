#pragma once

#include "BackendReply.h"
#include "ChunkEncoding.h"
#include "ChunkPipeline.h"
#include "CloudError.h"
#include "ProxyOptions.h"
#include "cloud/wire/PerformanceReport.h"

#include "kit/core/Result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The client of the backend's functions: transcription of 16 kHz mono samples in pipelined
// chunks, text correction, the consent and performance events and the quota probe. Its options
// come from the source it was made with; the chunk cache and the Opus refusal are its own. Every
// call keeps its client alive until it ends. Main thread only.
class ProxyService : public std::enable_shared_from_this<ProxyService> {
    struct Token {
        explicit Token() = default;
    };

public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    using PerformanceReport = ::PerformanceReport;
    using OptionsSource = std::function<ProxyOptions()>;

    // Chunks of at most 58 s are planned; WAV uploads are kept to 50 s.
    static constexpr qsizetype plannedChunkSamples = 928'000;
    static constexpr qsizetype wavChunkSamples = ChunkEncoding::wavChunkSamples;

    static std::shared_ptr<ProxyService> create(OptionsSource options);
    ProxyService(Token, OptionsSource options);

    // The samples as text: chunks joined with single spaces, empty chunk texts left out. An empty
    // buffer gives "" without a request. Reports the quota the backend sends before returning.
    QCoro::Task<Result<QString, CloudError>> transcribe(std::vector<float> samples, bool applyCorrection = false);

    // The corrected text, or text itself on any failure; never fails.
    QCoro::Task<QString> correct(QString text);

    // True when the backend reported a quota and it was handed on.
    QCoro::Task<bool> probeQuota();

    // Fire and forget: the reply and any error are ignored.
    QCoro::Task<> recordConsent(bool consent, QString source);

    // Sent with the anonymous key only and without device, time-zone or platform headers.
    QCoro::Task<> reportPerformance(PerformanceReport report);

    // Once the backend refuses an Ogg Opus upload, every later chunk of this client goes as WAV.
    bool opusRefused() const;

private:
    // A request to the function `name` with the common headers (platform, account token or
    // anonymous key, device, time zone). Nothing when no backend is configured.
    QCoro::Task<std::optional<QNetworkRequest>> makeRequest(QString name, Headers extraHeaders, double timeoutSeconds);
    QCoro::Task<ChunkPipeline::Attempt> sendChunk(QByteArray body, bool opus, double timeoutSeconds, bool isRetry);
    QCoro::Task<Result<BackendReply, NetworkError>> sendCorrection(QByteArray body);
    ChunkEncoding::Settings chunkSettings() const;
    void reportQuota(const QuotaPayload& quota) const;

    OptionsSource m_options;
    ChunkPipeline::Memory m_memory;
};
