/*
 * Collects, during a test, the meravox.drop log lines as Log::format renders them, while
 * forwarding every message to the handler installed before. Construction installs a static Qt
 * handler and points the single static s_current at the new object; destruction restores the
 * earlier handler and clears s_current.
 */
#pragma once

#include "log/Log.h"

#include <QStringList>
#include <QtGlobal>

#include <cstring>

// The "Meravox drop: …" lines logged while it lives, exactly as they reach the journal.
class LogCapture {
public:
    LogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines;

    QStringList startingWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : lines)
            if (line.startsWith(prefix))
                found.append(line);
        return found;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // context.category is a C string that may be null, hence the null check before strcmp;
        // other categories are not kept but are still forwarded.
        if (s_current != nullptr && context.category != nullptr && std::strcmp(context.category, "meravox.drop") == 0)
            s_current->lines.append(Log::format(type, context, message));
        if (s_current != nullptr && s_current->m_previous != nullptr)
            s_current->m_previous(type, context, message);
    }

    static inline LogCapture* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};
