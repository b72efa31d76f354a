#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>

#include <optional>

// What the app and the backend's functions agree on besides each body: the function names, the
// headers every call carries and how bodies are written and read. QtCore only, so that a server
// can speak it too.
namespace ProxyWire {

inline constexpr QLatin1StringView transcribeFunction("transcribe");
inline constexpr QLatin1StringView correctFunction("correct");
inline constexpr QLatin1StringView consentFunction("consent-event");
inline constexpr QLatin1StringView performanceFunction("performance-event");

inline constexpr char authorizationHeader[] = "Authorization";
inline constexpr char platformHeader[] = "x-mvx-platform";
inline constexpr char deviceHeader[] = "x-mvx-device";
inline constexpr char timeZoneHeader[] = "x-mvx-tz";
// Present, as "1", only on the second attempt at a chunk.
inline constexpr char retryHeader[] = "x-mvx-retry";
inline constexpr char retryValue[] = "1";
inline constexpr char jsonContentType[] = "application/json";

// This client's name in the platform header and in performance reports.
inline constexpr char platform[] = "linux";

// "Bearer " and the token: an account's access token or the backend's anonymous key.
QByteArray bearer(const QString& token);

// A body as sent: compact, keys in order, "/" left unescaped so base64 audio travels as it is.
QByteArray compactJson(const QJsonObject& object);

// The body as a JSON object; nothing when it is not one.
std::optional<QJsonObject> jsonObject(const QByteArray& body);

} // namespace ProxyWire
