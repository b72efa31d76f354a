/*
 * Turns a RecorderError into the translated message the user sees: engineFailed places its detail
 * inside the sentence, and a kind outside the enum gives an empty string.
 */
#include "app/audio/RecorderError.h"

#include <QCoreApplication>

QString RecorderError::description() const
{
    switch (kind) {
    case Kind::engineFailed:
        return QCoreApplication::translate("RecorderError", "Couldn't start recording (%1). Try again.").arg(detail);
    case Kind::noInputDevice:
        return QCoreApplication::translate(
            "RecorderError", "No microphone found. Check your input device in System Settings → Sound.");
    }
    return {};
}
