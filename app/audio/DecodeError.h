#pragma once

#include <QString>

// Why an audio file could not be decoded; description() is the user's text.
struct DecodeError {
    enum class Kind { unreadable, noAudio, empty };
    Kind kind;
    QString fileName; // last path component of the file

    QString description() const;
};
