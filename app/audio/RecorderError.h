#pragma once

#include <QString>

// Why a recording could not start; description() is the user's text.
struct RecorderError {
    enum class Kind { engineFailed, noInputDevice };
    Kind kind;
    QString detail; // engineFailed: the platform's description of the failure

    static RecorderError engineFailed(QString detail) { return {Kind::engineFailed, std::move(detail)}; }
    static RecorderError noInputDevice() { return {Kind::noInputDevice, {}}; }

    QString description() const;
};
