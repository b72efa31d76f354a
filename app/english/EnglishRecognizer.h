#pragma once

#include "app/english/EnglishModel.h"
#include "app/english/LocalError.h"
#include "app/english/RecognizedWord.h"
#include "kit/core/Result.h"

#include <QtGlobal>

#include <span>
#include <vector>

// The speech engine behind LocalEnglishTranscriber. The transcriber calls it from one worker
// thread, one call at a time, so an implementation needs no locking of its own.
class EnglishRecognizer {
public:
    virtual ~EnglishRecognizer() = default;

    // Decodes one utterance of 16 kHz mono 16-bit audio with the model and returns the best
    // path's segments as the engine spelled them.
    virtual Result<std::vector<RecognizedWord>, LocalError> recognize(
        const EnglishModel& model, std::span<const qint16> pcm)
        = 0;

    // Whether the model can be used, at the least cost to this process: by default half a second
    // of silence decoded.
    virtual Result<void, LocalError> check(const EnglishModel& model)
    {
        const std::vector<qint16> silence(8000, 0);
        auto words = recognize(model, silence);
        if (!words)
            return words.error();
        return {};
    }
    // Loads what the next recognize needs, so that it starts at once.
    virtual Result<void, LocalError> preload(const EnglishModel&) { return {}; }
    // Frees what recognize loaded; the next call loads it again.
    virtual void unload() { }
};
