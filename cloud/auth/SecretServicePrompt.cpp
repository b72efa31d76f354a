/*
 * Shows a Secret Service prompt object and suspends until its Completed signal arrives. run first
 * connects the bus signal to a local SecretServicePrompt, then calls Prompt. It waits for finished
 * unless completed() has already run, and it disconnects before it returns. The receiving object
 * lives in run's coroutine frame, so the connection is removed before that frame ends.
 */
#include "SecretServicePrompt.h"

#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.secrets");
const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");

// Plain functions: string literals inside a coroutine's body trip GCC 12.
bool watch(const QString& path, SecretServicePrompt* prompt, bool on)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString signal = QStringLiteral("Completed");
    // The slot's signature must match Completed's (bool, variant) arguments, or the bus cannot
    // deliver the signal.
    const char* slot = SLOT(completed(bool, QDBusVariant));
    return on ? bus.connect(serviceName, path, promptInterface, signal, prompt, slot)
              : bus.disconnect(serviceName, path, promptInterface, signal, prompt, slot);
}

bool isPrompt(const QString& path)
{
    return !path.isEmpty() && path != QLatin1String("/");
}

QDBusPendingCall show(const QString& path)
{
    QDBusMessage message = QDBusMessage::createMethodCall(serviceName, path, promptInterface, QStringLiteral("Prompt"));
    // No parent window to name.
    message << QString();
    return QDBusConnection::sessionBus().asyncCall(message);
}

} // namespace

QCoro::Task<> SecretServicePrompt::run(QString path)
{
    if (!isPrompt(path))
        co_return;
    SecretServicePrompt prompt;
    // Connecting before Prompt is called means a Completed sent right after it cannot be missed;
    // when the connect fails, nothing is shown.
    if (!watch(path, &prompt, true))
        co_return;
    QDBusPendingCall pending = show(path);
    const QDBusMessage shown = co_await pending;
    // m_done covers a Completed delivered before the reply is handled; an error reply returns
    // without waiting.
    if (shown.type() == QDBusMessage::ReplyMessage && !prompt.m_done)
        co_await qCoro(&prompt, &SecretServicePrompt::finished);
    watch(path, &prompt, false);
}

// Whatever the user chose, the caller reads the collection's state again, so only the end of the
// prompt matters here.
void SecretServicePrompt::completed(bool /*dismissed*/, const QDBusVariant& /*result*/)
{
    m_done = true;
    Q_EMIT finished();
}
