/*
 * Turns a DecodeError into translated user text, inserting the file name into the message chosen
 * by kind.
 */
#include "app/audio/DecodeError.h"

#include <QCoreApplication>

QString DecodeError::description() const
{
    switch (kind) {
    case Kind::unreadable:
        return QCoreApplication::translate("DecodeError", "Can't read “%1” — check that it is an audio file.")
            .arg(fileName);
    case Kind::noAudio:
        return QCoreApplication::translate("DecodeError", "“%1” has no audio track.").arg(fileName);
    case Kind::empty:
        return QCoreApplication::translate("DecodeError", "“%1” is empty.").arg(fileName);
    }
    // Reached only for a kind value outside the enumeration, and it yields an empty string.
    return {};
}
