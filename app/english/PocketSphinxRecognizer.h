#pragma once

#include "app/english/EnglishRecognizer.h"

#include <memory>

// PocketSphinx decoding. The decoder is loaded on first use (about half a second) and kept for
// every later utterance of the same model.
class PocketSphinxRecognizer : public EnglishRecognizer {
public:
    PocketSphinxRecognizer();
    ~PocketSphinxRecognizer() override;
    PocketSphinxRecognizer(const PocketSphinxRecognizer&) = delete;
    PocketSphinxRecognizer& operator=(const PocketSphinxRecognizer&) = delete;

    Result<std::vector<RecognizedWord>, LocalError> recognize(
        const EnglishModel& model, std::span<const qint16> pcm) override;

    // Loads the model's decoder now, so that the first utterance does not pay for it.
    Result<void, LocalError> load(const EnglishModel& model);

    // The child-process check only: the decoder (about 85 MB) is not loaded into this process.
    Result<void, LocalError> check(const EnglishModel& model) override;
    Result<void, LocalError> preload(const EnglishModel& model) override { return load(model); }
    void unload() override;
    bool isLoaded() const { return m_decoder != nullptr; }

    // PocketSphinx ends the whole process on some damaged model files instead of returning an
    // error. A model is therefore first loaded, and decoded with, in a short-lived child process;
    // only a model that passed is loaded here. The answer is remembered per file state.
    static bool modelLoadsSafely(const EnglishModel& model);

private:
    struct Decoder;
    std::unique_ptr<Decoder> m_decoder;
};
