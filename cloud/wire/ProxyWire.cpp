#include "ProxyWire.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace ProxyWire {

QByteArray bearer(const QString& token)
{
    return "Bearer " + token.toUtf8();
}

QByteArray compactJson(const QJsonObject& object)
{
    // Qt's writer leaves "/" unescaped, which keeps base64 audio as it is.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QJsonObject> jsonObject(const QByteArray& body)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace ProxyWire
