/*
 * Serialises one audio chunk: the file bytes become base64 text, languages and phrases become JSON
 * arrays, and the format, correct and phrases keys appear only when they carry something.
 */
#include "TranscriptionRequest.h"

#include "ProxyWire.h"

#include <QJsonArray>
#include <QJsonObject>

QByteArray TranscriptionRequest::toJson() const
{
    QJsonObject body;
    // Base64 output is ASCII, so reading it as Latin-1 is exact.
    body.insert(QStringLiteral("audio"), QString::fromLatin1(audio.toBase64()));
    body.insert(QStringLiteral("languages"), QJsonArray::fromStringList(languages));
    body.insert(QStringLiteral("quality"), quality);
    body.insert(QStringLiteral("english"), english);
    if (opus)
        body.insert(QStringLiteral("audio_format"), QStringLiteral("ogg_opus"));
    if (correct)
        body.insert(QStringLiteral("correct"), true);
    if (!phrases.isEmpty())
        body.insert(QStringLiteral("phrases"), QJsonArray::fromStringList(phrases));
    return ProxyWire::compactJson(body);
}
