#pragma once

#include "app/english/Attempt.h"
#include "app/english/EnglishModelCatalog.h"
#include "app/english/EnglishRecognizer.h"
#include "app/english/LocalError.h"
#include "app/english/ModelInstallError.h"
#include "kit/core/Result.h"

#include <QCoroTask>
#include <QFuture>
#include <QLocale>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <span>

// English speech to text on this computer, free of cloud minutes. Recognition runs on a worker
// thread of its own, one utterance at a time in call order, and is awaited; the engine (and its
// loaded model) lives as long as the transcriber. The locale operations only look at files and
// settings and answer at once.
class LocalEnglishTranscriber {
public:
    enum class AssetStatus {
        unsupported, // no English locale this computer can have
        supported, // the locale's model can be installed but is not
        installed,
    };

    // The instance every caller uses, created on first use with PocketSphinx.
    static LocalEnglishTranscriber& shared();

    explicit LocalEnglishTranscriber(
        std::unique_ptr<EnglishRecognizer> recognizer, EnglishModelCatalog catalog = EnglishModelCatalog());
    ~LocalEnglishTranscriber();
    LocalEnglishTranscriber(const LocalEnglishTranscriber&) = delete;
    LocalEnglishTranscriber& operator=(const LocalEnglishTranscriber&) = delete;

    // 16 kHz mono samples. The samples are read before the first suspension, so the caller's
    // buffer need not outlive the call. Empty samples give an empty attempt without a locale
    // lookup or the engine.
    QCoro::Task<Result<Attempt, LocalError>> transcribe(std::span<const float> samples);

    // What half a second of silence sent to the engine came back as.
    enum class ProbeOutcome {
        ready,
        // The model is missing, damaged or of the wrong kind: no new process fixes that.
        unusable,
        // The engine loaded the model before and failed in this process.
        failed,
        // No answer within the limit: the engine is stuck in this process.
        hung,
    };

    // Probes the engine without loading its decoder into this process (the engine's check); a
    // hung engine settles as hung at the limit and its late answer is ignored.
    QCoro::Task<ProbeOutcome> probe(std::chrono::milliseconds limit);

    // Starts loading the decoder on the worker, for a recording that may need it: ready by the
    // time the recording stops. Nothing when the model is not installed.
    void prepareForUse();
    // The decoder is freed after this long unused.
    static constexpr std::chrono::minutes idleRelease {10};
    void setIdleReleaseForTesting(std::chrono::milliseconds after) { m_idleRelease.setInterval(after); }
    // Whether the probe came back ready within the limit.
    QCoro::Task<bool> probeTranscribes(std::chrono::milliseconds limit = std::chrono::seconds(10));

    // The system locale when it is English and supported, else en-US when supported; the choice
    // is remembered in the settings.
    std::optional<QString> resolveLocale(const QLocale& system = QLocale::system()) const;
    // The remembered locale when it is English (a non-English one is forgotten), else a fresh
    // resolution.
    std::optional<QString> cachedLocale(const QLocale& system = QLocale::system()) const;
    AssetStatus assetStatus(const QLocale& system = QLocale::system()) const;

    // The installation request of the preparation: the model comes from a system package, so an
    // installed model succeeds at once and a missing one fails with the package to install.
    Result<void, ModelInstallError> installModel(const QString& locale) const;

    const EnglishModelCatalog& catalog() const { return m_catalog; }

    // 16-bit PCM for the engine: clamped, rounded, NaN read as silence.
    static std::vector<qint16> toPcm16(std::span<const float> samples);

private:
    QFuture<Result<Attempt, LocalError>> start(std::span<const float> samples);
    std::optional<EnglishModel> installedModel() const;
    // Restarts the countdown to freeing the decoder.
    void used();

    EnglishModelCatalog m_catalog;
    std::shared_ptr<EnglishRecognizer> m_recognizer;
    QTimer m_idleRelease;
    // Declared last: destroyed first, waiting for a running utterance before the engine goes.
    QThreadPool m_worker;
};
