/*
 * Writes the text and its english flag as the compact JSON body of a correction call.
 */
#include "CorrectionRequest.h"

#include "ProxyWire.h"

#include <QJsonObject>

QByteArray CorrectionRequest::toJson() const
{
    QJsonObject body;
    body.insert(QStringLiteral("text"), text);
    body.insert(QStringLiteral("english"), english);
    return ProxyWire::compactJson(body);
}
