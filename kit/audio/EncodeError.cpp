/*
 * Maps each encode failure kind to a fixed English sentence; the empty return after the switch
 * covers a value outside the enum.
 */
#include "kit/audio/EncodeError.h"

QString EncodeError::description() const
{
    switch (kind) {
    case Kind::unavailable:
        return QStringLiteral("The Opus encoder is unavailable.");
    case Kind::emptyInput:
        return QStringLiteral("There are no samples to encode.");
    case Kind::conversionFailed:
        return QStringLiteral("Opus encoding failed.");
    }
    return {};
}
