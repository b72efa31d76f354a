/*
 * Writes the consent choice and where it was made as a compact two-key JSON body.
 */
#include "ConsentEvent.h"

#include "ProxyWire.h"

#include <QJsonObject>

QByteArray ConsentEvent::toJson() const
{
    QJsonObject body;
    body.insert(QStringLiteral("consent"), consent);
    body.insert(QStringLiteral("source"), source);
    return ProxyWire::compactJson(body);
}
