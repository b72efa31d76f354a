/*
 * Runs a dictation's samples through the on-device recognizer, holding a QPointer to the readiness
 * object so that each await can find it destroyed. transcribe() prepares the model when needed and
 * retries once after a failure. englishFirst() makes a single attempt and leaves anything else to
 * the cloud.
 */
#include "app/core/LocalEnglishRoute.h"

#include "app/core/EnglishFirst.h"
#include "app/core/LocalEnglishReadiness.h"
#include "app/english/LocalEnglishTranscriber.h"
#include "kit/log/Log.h"

#include <QPointer>

namespace LocalEnglishRoute {

QCoro::Task<Heard> transcribe(
    LocalEnglishReadiness& readiness, std::vector<float> samples, std::function<void()> recognizing)
{
    QPointer<LocalEnglishReadiness> english(&readiness);
    // A default Heard has kind notReady and no text.
    const Heard notReady;
    if (!english->transcriberAvailable()) {
        english->setState(LocalEnglishState::unsupported());
        co_return notReady;
    }
    if (english->state().kind != LocalEnglishState::Kind::ready) {
        const bool ready = co_await english->ensure();
        if (!english || !ready)
            co_return notReady;
    }
    recognizing();
    auto attempt = co_await english->transcriber().transcribe(samples);
    if (!english)
        co_return notReady;
    if (!attempt) {
        const QString firstError = attempt.error().description();
        bool recovered = false;
        // A failed recognition prepares the model again and retries the same samples once.
        const bool ready = co_await english->ensure();
        if (!english)
            co_return notReady;
        if (ready) {
            auto retry = co_await english->transcriber().transcribe(samples);
            if (!english)
                co_return notReady;
            // A retry with empty text does not count as recovered. The first error is logged and a
            // readiness check is scheduled.
            if (retry && !retry->text.isEmpty()) {
                attempt = std::move(retry);
                recovered = true;
            }
        }
        if (!recovered) {
            qCInfo(lcMeravox).noquote() << "on-device English transcription failed:" << firstError;
            english->scheduleRetryRefresh();
            co_return notReady;
        }
    }
    // An empty transcript means no speech, not a failure.
    if (attempt->text.isEmpty())
        co_return Heard {Heard::Kind::noSpeech, {}};
    co_return Heard {Heard::Kind::text, attempt->text};
}

QCoro::Task<std::optional<QString>> englishFirst(LocalEnglishReadiness& readiness, std::vector<float> samples)
{
    QPointer<LocalEnglishReadiness> english(&readiness);
    if (!english->transcriberAvailable())
        co_return std::nullopt;
    auto attempt = co_await EnglishFirst::attempt(english->transcriber(), samples);
    if (!english)
        co_return std::nullopt;
    // An error schedules a readiness check. An empty result only means no confident English, and
    // goes to the cloud without a check.
    if (!attempt) {
        english->scheduleRetryRefresh();
        co_return std::nullopt;
    }
    if (!*attempt)
        co_return std::nullopt;
    co_return (*attempt)->text;
}

} // namespace LocalEnglishRoute
