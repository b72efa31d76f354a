/*
 * Runs the on-device English recogniser on one dedicated worker thread. Each path picks the
 * installed model for the cached locale, queues work on that one-thread pool, and hands back a
 * future or coroutine result. An idle timer, restarted by every use, queues an unload behind any
 * running utterance. probe races a health check against a watchdog through a shared, mutex-guarded
 * promise. The locale is resolved from the system locale or en-US and remembered in the shared
 * store, and a stored value that is not English is dropped.
 */
#include "app/english/LocalEnglishTranscriber.h"

#include "app/english/PocketSphinxRecognizer.h"
#include "kit/store/SharedStore.h"

#include <QCoroFuture>
#include <QPromise>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

namespace {

using AttemptResult = Result<Attempt, LocalError>;

QFuture<AttemptResult> ready(AttemptResult result)
{
    return QtFuture::makeReadyFuture(std::move(result));
}

bool isEnglish(const QString& identifier)
{
    return !EnglishModelCatalog::englishIdentifier(identifier).isEmpty();
}

} // namespace

LocalEnglishTranscriber& LocalEnglishTranscriber::shared()
{
    // Never destroyed: a wedged utterance must not keep the process from exiting (the self-heal
    // relaunch waits for exactly that).
    static auto* instance = new LocalEnglishTranscriber(std::make_unique<PocketSphinxRecognizer>());
    return *instance;
}

LocalEnglishTranscriber::LocalEnglishTranscriber(
    std::unique_ptr<EnglishRecognizer> recognizer, EnglishModelCatalog catalog)
    : m_catalog(std::move(catalog))
    , m_recognizer(std::move(recognizer))
{
    // A single thread keeps calls to the recogniser strictly one after another, so it needs no
    // locking. An expiry of -1 keeps that thread alive between calls.
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
    m_worker.setObjectName(QStringLiteral("mvx-english"));
    // A coarse timer: a few seconds either way make no difference to an idle release.
    m_idleRelease.setSingleShot(true);
    m_idleRelease.setTimerType(Qt::VeryCoarseTimer);
    m_idleRelease.setInterval(idleRelease);
    // Each queued job holds its own copy of the recogniser handle rather than reaching through
    // this object.
    QObject::connect(&m_idleRelease, &QTimer::timeout, [this] {
        // Queued behind any utterance still running, so it never frees a decoder in use.
        (void)QtConcurrent::run(&m_worker, [recognizer = m_recognizer] { recognizer->unload(); });
    });
}

std::optional<EnglishModel> LocalEnglishTranscriber::installedModel() const
{
    // No cached locale means no English locale is supported. An incomplete model is also refused,
    // so a decode never starts with files missing.
    const std::optional<QString> locale = cachedLocale();
    if (!locale)
        return std::nullopt;
    std::optional<EnglishModel> model = m_catalog.model(*locale);
    if (!model || !model->isInstalled())
        return std::nullopt;
    return model;
}

void LocalEnglishTranscriber::used()
{
    m_idleRelease.start();
}

// Does nothing without an installed model. Otherwise it restarts the idle timer and queues a
// preload whose result is ignored.
void LocalEnglishTranscriber::prepareForUse()
{
    const std::optional<EnglishModel> model = installedModel();
    if (!model)
        return;
    used();
    (void)QtConcurrent::run(
        &m_worker, [recognizer = m_recognizer, model = *model] { (void)recognizer->preload(model); });
}

LocalEnglishTranscriber::~LocalEnglishTranscriber()
{
    // Lets queued work finish first. The shared instance is never destroyed, so only other
    // instances get here.
    m_worker.waitForDone();
}

std::vector<qint16> LocalEnglishTranscriber::toPcm16(std::span<const float> samples)
{
    std::vector<qint16> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), [](float s) {
        // NaN becomes silence. Other values are clamped to ±1 and scaled: 0.5 gives 16383.5,
        // rounded away from zero to 16384; 2.0 gives 32767 and -1.0 gives -32767.
        if (std::isnan(s))
            return qint16(0);
        return static_cast<qint16>(std::lround(std::clamp(s, -1.0F, 1.0F) * 32767.0F));
    });
    return pcm;
}

QFuture<AttemptResult> LocalEnglishTranscriber::start(std::span<const float> samples)
{
    // Empty audio gives an empty Attempt without looking up a model.
    if (samples.empty())
        return ready(Attempt {});
    const std::optional<EnglishModel> model = installedModel();
    if (!model)
        return ready(LocalError {LocalError::Kind::unsupportedLocale});
    used();
    std::vector<qint16> pcm;
    // The conversion allocates one sample per input on the calling thread; running out of memory
    // there is returned as a conversion failure.
    try {
        pcm = toPcm16(samples);
    } catch (const std::bad_alloc&) {
        return ready(LocalError {LocalError::Kind::conversionFailed});
    }
    // The converted audio is moved into the job, so the caller's samples need not outlive this
    // call.
    return QtConcurrent::run(&m_worker, [recognizer = m_recognizer, model = *model, pcm = std::move(pcm)]() {
        // An exception must not reach the awaiting coroutine: out of memory on a very long
        // recording is an error like any other.
        try {
            auto words = recognizer->recognize(model, pcm);
            if (!words)
                return AttemptResult(words.error());
            return AttemptResult(Attempt::fromWords(words.value()));
        } catch (const std::bad_alloc&) {
            return AttemptResult(LocalError {LocalError::Kind::recognitionFailed});
        }
    });
}

QCoro::Task<Result<Attempt, LocalError>> LocalEnglishTranscriber::transcribe(std::span<const float> samples)
{
    co_return co_await start(samples);
}

QCoro::Task<bool> LocalEnglishTranscriber::probeTranscribes(std::chrono::milliseconds limit)
{
    co_return co_await probe(limit) == ProbeOutcome::ready;
}

QCoro::Task<LocalEnglishTranscriber::ProbeOutcome> LocalEnglishTranscriber::probe(std::chrono::milliseconds limit)
{
    // The engine's answer arrives on the worker thread and the watchdog's on this one: whichever
    // comes first settles the answer, the other finds it settled and does nothing.
    struct Race {
        std::mutex mutex;
        bool settled = false;
        QPromise<ProbeOutcome> answer;

        void settle(ProbeOutcome value)
        {
            std::lock_guard guard(mutex);
            if (settled)
                return;
            settled = true;
            answer.addResult(value);
            answer.finish();
        }
    };
    // Shared ownership keeps the promise alive for both the watchdog and the worker's
    // continuation, whichever runs last, even after this coroutine has returned.
    auto race = std::make_shared<Race>();
    // The promise must be started before any settle can add a result to it.
    race->answer.start();
    QFuture<ProbeOutcome> answer = race->answer.future();

    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [race] { race->settle(ProbeOutcome::hung); });
    watchdog.start(limit);

    QFuture<Result<void, LocalError>> checked;
    if (const std::optional<EnglishModel> model = installedModel())
        checked = QtConcurrent::run(&m_worker, [recognizer = m_recognizer, model = *model] {
            try {
                return recognizer->check(model);
            } catch (const std::bad_alloc&) {
                return Result<void, LocalError>(LocalError {LocalError::Kind::recognitionFailed});
            }
        });
    else
        checked = QtFuture::makeReadyFuture(Result<void, LocalError>(LocalError {LocalError::Kind::unsupportedLocale}));
    // A missing or unusable model settles as unusable and a conversion or recognition failure as
    // failed; the settle after the switch covers any other kind.
    checked.then([race](const Result<void, LocalError>& result) {
        if (result.ok()) {
            race->settle(ProbeOutcome::ready);
            return;
        }
        switch (result.error().kind) {
        case LocalError::Kind::unsupportedLocale:
        case LocalError::Kind::noCompatibleFormat:
        case LocalError::Kind::modelUnusable:
            race->settle(ProbeOutcome::unusable);
            return;
        case LocalError::Kind::conversionFailed:
        case LocalError::Kind::recognitionFailed:
            race->settle(ProbeOutcome::failed);
            return;
        }
        race->settle(ProbeOutcome::failed);
    });

    // Resumes on the first settle. A check that ends after the watchdog is ignored, but it keeps
    // the worker busy until it returns.
    const ProbeOutcome value = co_await answer;
    watchdog.stop();
    co_return value;
}

std::optional<QString> LocalEnglishTranscriber::resolveLocale(const QLocale& system) const
{
    auto remember = [](const QString& identifier) {
        SharedStore::setValue(SharedStore::Key::englishLocaleCache, identifier);
        return identifier;
    };
    // The system locale is tried first, then en-US. Each hit is written to the shared store so
    // later cachedLocale calls can skip the catalog.
    if (const auto candidate = m_catalog.supportedLocale(system); candidate && isEnglish(*candidate))
        return remember(*candidate);
    if (const auto candidate = m_catalog.supportedLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        candidate && isEnglish(*candidate))
        return remember(*candidate);
    return std::nullopt;
}

std::optional<QString> LocalEnglishTranscriber::cachedLocale(const QLocale& system) const
{
    if (const auto cached = SharedStore::value(SharedStore::Key::englishLocaleCache)) {
        if (isEnglish(*cached))
            return *cached;
        // A stored value that is not English is removed and the locale is resolved again.
        SharedStore::remove(SharedStore::Key::englishLocaleCache);
    }
    return resolveLocale(system);
}

LocalEnglishTranscriber::AssetStatus LocalEnglishTranscriber::assetStatus(const QLocale& system) const
{
    // Resolves afresh instead of reading the cache, and stores the result as it does so.
    const auto locale = resolveLocale(system);
    if (!locale)
        return AssetStatus::unsupported;
    const auto model = m_catalog.model(*locale);
    if (!model)
        return AssetStatus::unsupported;
    return model->isInstalled() ? AssetStatus::installed : AssetStatus::supported;
}

Result<void, ModelInstallError> LocalEnglishTranscriber::installModel(const QString& locale) const
{
    const auto model = m_catalog.model(locale);
    // Succeeds only when the model is already complete; nothing is fetched or written here.
    if (model && model->isInstalled())
        return {};
    return ModelInstallError {ModelInstallError::Kind::notInstalled};
}
