/*
 * Maps each LocalError kind to the fixed English sentence shown to the user; these texts are
 * literals and are not passed through translation.
 */
#include "app/english/LocalError.h"

QString LocalError::description() const
{
    switch (kind) {
    case Kind::unsupportedLocale:
        return QStringLiteral("On-device English isn't available on this computer.");
    case Kind::noCompatibleFormat:
        return QStringLiteral("Couldn't prepare audio for on-device transcription.");
    case Kind::conversionFailed:
        return QStringLiteral("Couldn't convert audio for on-device transcription.");
    case Kind::modelUnusable:
        return QStringLiteral("The on-device English model couldn't be loaded. It may be damaged.");
    case Kind::recognitionFailed:
        return QStringLiteral("On-device English recognition failed.");
    }
    // Reached only for a value outside the listed kinds, which gives an empty text.
    return {};
}
