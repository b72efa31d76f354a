/*
 * Turns each kind of update error into a translated sentence for the user. A network error reuses
 * its NetworkError's own description, and an HTTP status puts its number into the message.
 */
#include "app/updates/UpdateError.h"

QString UpdateError::description() const
{
    switch (kind) {
    case Kind::notConfigured:
        return tr("Updates are not set up in this build of Meravox.");
    case Kind::badPublicKey:
        return tr("The key that checks updates is not valid.");
    case Kind::network:
        return network.description();
    case Kind::httpStatus:
        return tr("The update server answered with an error (HTTP %1).").arg(status);
    case Kind::unsigned_:
        return tr("The list of updates is not signed, so it was ignored.");
    case Kind::badSignature:
        return tr("The list of updates has a wrong signature, so it was ignored.");
    case Kind::malformedFeed:
        return tr("The list of updates could not be read.");
    }
    // Reached only when `kind` holds a value outside the enum, which is then reported as an
    // unreadable feed.
    return tr("The list of updates could not be read.");
}
