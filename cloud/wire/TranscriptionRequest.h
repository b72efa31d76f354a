#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One chunk of audio for the `transcribe` function.
struct TranscriptionRequest {
    QByteArray audio; // the whole file: Ogg Opus when opus, WAV otherwise
    bool opus = false;
    QStringList languages; // cloud language codes, in order of preference
    QString quality; // "fast" or "best"
    bool english = true;
    bool correct = false; // sent only when true
    QStringList phrases; // sent only when there are any

    QByteArray toJson() const;
};
