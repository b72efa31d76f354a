#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the lines logged while it lives, exactly as they reach the journal, and passes every
// message on to the handler it replaced. Messages may come from any thread. One at a time.
class LogCapture {
public:
    // Keeps only the lines that start with `prefix`, such as "Meravox drop: "; all when empty.
    explicit LogCapture(QString prefix = {});
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    QStringList startingWith(const QString& prefix) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    const QString m_prefix;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};
