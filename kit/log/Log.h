#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QUrl>

// The program's own diagnostic lines ("Meravox: …") and the file-drop lines ("Meravox drop: …").
Q_DECLARE_LOGGING_CATEGORY(lcMeravox)
Q_DECLARE_LOGGING_CATEGORY(lcMeravoxDrop)

namespace Log {

// The line as it reaches the journal: our categories carry their fixed prefixes, every other
// category keeps Qt's own formatting.
QString format(QtMsgType type, const QMessageLogContext& context, const QString& message);

// An address as it may be logged: no user name or password, no query, no fragment.
QString redactedUrl(const QUrl& url);
QString redactedUrl(const QString& address);

// Installs a message handler that writes format() to stderr.
void install();

} // namespace Log
