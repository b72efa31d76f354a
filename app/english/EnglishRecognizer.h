#pragma once

#include "core/Result.h"
#include "english/EnglishModel.h"
#include "english/LocalError.h"
#include "english/RecognizedWord.h"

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
};
