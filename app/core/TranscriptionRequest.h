#pragma once

#include <QString>

#include <optional>

// One recording or decoded file on its way to a transcript: where it came from and what to do
// with the text.
struct TranscriptionRequest {
    enum class Source { dictation, file };

    Source source = Source::dictation;
    // file: its name, stamped on the history entry.
    QString fileName;
    // Paste where the user was typing; otherwise the text is only shown.
    bool insert = false;
    // Offer the audio and its transcript to the contribution program.
    bool contribute = false;
    // On-device English may answer before the cloud, when the settings allow it.
    bool allowEnglishFirst = false;
    // Seconds of audio.
    double duration = 0;
    // Monotonic seconds at which the recording stopped (a file: its decoding ended); the
    // performance report counts from here.
    double stoppedAt = 0;

    static TranscriptionRequest dictation(bool insert, double duration, double stoppedAt)
    {
        return {Source::dictation, {}, insert, true, true, duration, stoppedAt};
    }
    // Never pasted and never contributed; the transcript ends on the clipboard.
    static TranscriptionRequest file(QString fileName, bool allowEnglishFirst, double duration, double startedAt)
    {
        return {Source::file, std::move(fileName), false, false, allowEnglishFirst, duration, startedAt};
    }

    bool fromFile() const { return source == Source::file; }
    std::optional<QString> sourceFileName() const { return fromFile() ? std::optional(fileName) : std::nullopt; }
};
