/*
 * A process-wide Qt message handler copies formatted lines into the one live LogCapture and
 * forwards every message to the handler installed before it. The file-scope current and previous
 * pointers are the shared state: the constructor sets them, handle reads them from any thread, and
 * the destructor clears them and reinstalls the old handler.
 */
#include "LogCapture.h"

#include "kit/log/Log.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {
// Guards these two and the current capture's lines.
std::mutex mutex;
LogCapture* current = nullptr;
QtMessageHandler previous = nullptr;
} // namespace

LogCapture::LogCapture(QString prefix)
    : m_prefix(std::move(prefix))
{
    {
        std::lock_guard guard(mutex);
        if (current != nullptr) {
            // The first capture stays in charge; this one's destructor then finds current != this
            // and restores nothing.
            ADD_FAILURE() << "a LogCapture is already collecting";
            return;
        }
        current = this;
    }
    // Not under the lock: a message logged meanwhile may be waiting for it inside Qt.
    const QtMessageHandler replaced = qInstallMessageHandler(&LogCapture::handle);
    std::lock_guard guard(mutex);
    previous = replaced;
}

LogCapture::~LogCapture()
{
    QtMessageHandler restore = nullptr;
    {
        std::lock_guard guard(mutex);
        if (current != this)
            return;
        current = nullptr;
        // Copied under the lock, then reinstalled outside it, matching the constructor.
        restore = previous;
    }
    qInstallMessageHandler(restore);
}

QStringList LogCapture::lines() const
{
    std::lock_guard guard(mutex);
    return m_lines;
}

QStringList LogCapture::startingWith(const QString& prefix) const
{
    QStringList found;
    // lines() returns a copy taken under the lock, so the filter runs on a snapshot without
    // holding it.
    for (const QString& line : lines())
        if (line.startsWith(prefix))
            found.append(line);
    return found;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QtMessageHandler passOn = nullptr;
    {
        std::lock_guard guard(mutex);
        if (current != nullptr) {
            // Formatted with Log::format so the prefix test and the stored line match the journal
            // text.
            const QString line = Log::format(type, context, message);
            if (line.startsWith(current->m_prefix))
                current->m_lines.append(line);
        }
        passOn = previous;
    }
    // Called outside the lock so the previous handler never runs while this mutex is held.
    if (passOn != nullptr)
        passOn(type, context, message);
}
