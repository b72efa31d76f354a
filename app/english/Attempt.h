#pragma once

#include "app/english/RecognizedWord.h"

#include <QString>

#include <span>

// What the on-device recogniser heard: the text and how sure it was of it.
struct Attempt {
    QString text;
    double averageConfidence = 0;
    int tokenCount = 0;

    // Keeps the spoken words of a best path: silences, sentence marks and noise words dropped,
    // "word(2)" read as "word", each word's confidence its posterior clamped to 0…1.
    static Attempt fromWords(std::span<const RecognizedWord> words);
};
