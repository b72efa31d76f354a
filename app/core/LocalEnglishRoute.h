#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class LocalEnglishReadiness;

// The dictation routes that run on this computer. English only prepares the model when it is
// not ready, and after a failed recognition prepares it again and retries once before giving up.
// Amharic + English tries English first and leaves anything else to the cloud. A failed
// recognition schedules a new readiness check.
namespace LocalEnglishRoute {

struct Heard {
    enum class Kind { text, noSpeech, notReady };
    Kind kind = Kind::notReady;
    QString text;
};

// `recognizing` is called once the model is ready, as the recognition starts. Also notReady when
// the readiness object is destroyed meanwhile.
QCoro::Task<Heard> transcribe(
    LocalEnglishReadiness& readiness, std::vector<float> samples, std::function<void()> recognizing);

// The confident English transcript, or nothing when the cloud should have the samples (also when
// the recognizer is missing or fails, or the readiness object is destroyed meanwhile).
QCoro::Task<std::optional<QString>> englishFirst(LocalEnglishReadiness& readiness, std::vector<float> samples);

} // namespace LocalEnglishRoute
