/*
 * Formats and routes the program's log lines: install() puts handler in place, which passes every
 * message through format() and writes the result to stderr; redactedUrl() cuts an address down to
 * what may be logged.
 */
#include "kit/log/Log.h"

#include <cstdio>
#include <cstring>

Q_LOGGING_CATEGORY(lcMeravox, "meravox", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMeravoxDrop, "meravox.drop", QtInfoMsg)

namespace Log {

QString format(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A message with no category name gets Qt's default formatting; names must match exactly, so a
    // category such as meravox.other gets no prefix.
    if (context.category != nullptr) {
        if (std::strcmp(context.category, "meravox") == 0)
            return QStringLiteral("Meravox: ") + message;
        if (std::strcmp(context.category, "meravox.drop") == 0)
            return QStringLiteral("Meravox drop: ") + message;
    }
    return qFormatLogMessage(type, context, message);
}

QString redactedUrl(const QUrl& url)
{
    if (!url.isValid())
        return QStringLiteral("(invalid address)");
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

QString redactedUrl(const QString& address)
{
    return redactedUrl(QUrl(address.trimmed()));
}

namespace {
void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QByteArray line = format(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    // Flushed before a fatal message aborts, so the line is not lost.
    std::fflush(stderr);
    if (type == QtFatalMsg)
        std::abort();
}
} // namespace

void install()
{
    qInstallMessageHandler(handler);
}

} // namespace Log
