#pragma once

#include <QString>

// One on-device English model on disk: an acoustic model folder, a language model and a
// pronunciation dictionary, for one locale.
struct EnglishModel {
    QString locale; // BCP-47, "en-US"
    QString folder;
    QString acousticModel;
    QString languageModel;
    QString dictionary;

    // Every file the recogniser needs is present and not empty. Says nothing about whether the
    // files are sound; the recogniser finds that out when it loads them.
    bool isInstalled() const;

    // Reads a folder laid out like the system package: the acoustic model in the folder itself
    // or in a subfolder (the one holding "mdef"), a "*.lm.bin", "*.lm" or "*.lm.dmp" language
    // model (phone-loop models are skipped) and a "*.dict" dictionary.
    static EnglishModel inFolder(const QString& locale, const QString& folder);

    bool operator==(const EnglishModel&) const = default;
};
