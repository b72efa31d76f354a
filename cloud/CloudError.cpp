/*
 * Turns a CloudError into the user's text: a proxy or network cause gives its own description, and
 * the other two causes give a fixed sentence.
 */
#include "CloudError.h"

QString CloudError::description() const
{
    if (const ProxyError* e = proxyError())
        return e->description();
    if (const NetworkError* e = networkError())
        return e->description();
    if (isNotConfigured())
        return tr("No transcription service is configured.");
    return tr("The transcription service sent a reply that couldn't be read.");
}
