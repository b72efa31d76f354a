#pragma once

#include <QString>

// Why the on-device recogniser could not transcribe. Its texts stay English in both interface
// languages.
struct LocalError {
    enum class Kind {
        unsupportedLocale,
        noCompatibleFormat,
        conversionFailed,
        // The model files are there but the recogniser cannot load them (damaged or incomplete).
        modelUnusable,
        // The recogniser loaded but failed while decoding.
        recognitionFailed,
    };

    Kind kind = Kind::unsupportedLocale;

    QString description() const;
    bool operator==(const LocalError&) const = default;
};
