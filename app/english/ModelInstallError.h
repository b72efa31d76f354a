#pragma once

#include <QString>

// Why the on-device English model could not be made ready. Linux has no model download: the
// model comes with a system package, so the only answer is to tell the user which one.
struct ModelInstallError {
    enum class Kind { notInstalled };

    Kind kind = Kind::notInstalled;

    QString description() const;
};
