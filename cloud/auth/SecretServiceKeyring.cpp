#include "SecretServiceKeyring.h"

#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QPointer>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString collectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString noObject = QStringLiteral("/");

// The calls are made by plain functions: string literals inside a coroutine's body trip GCC 12.
QDBusPendingCall send(
    const QString& path, const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(serviceName, path, interface, method);
    message.setArguments(arguments);
    // No interactive authorization: nothing here may make the bus itself ask the user.
    message.setInteractiveAuthorizationAllowed(false);
    return QDBusConnection::sessionBus().asyncCall(message);
}

QDBusPendingCall readDefaultAlias()
{
    return send(servicePath, serviceInterface, QStringLiteral("ReadAlias"), {QStringLiteral("default")});
}

QDBusPendingCall readLocked(const QString& collection)
{
    return send(collection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
        {collectionInterface, QStringLiteral("Locked")});
}

// The prompting calls: a new default collection, or the unlock of the existing one.
QDBusPendingCall requestUnlock(const QString& collection)
{
    if (collection == noObject) {
        const QVariantMap properties {
            {collectionInterface + QStringLiteral(".Label"), QStringLiteral("Default keyring")}};
        return send(
            servicePath, serviceInterface, QStringLiteral("CreateCollection"), {properties, QStringLiteral("default")});
    }
    return send(servicePath, serviceInterface, QStringLiteral("Unlock"),
        {QVariant::fromValue(QList<QDBusObjectPath> {QDBusObjectPath(collection)})});
}

QDBusPendingCall showPrompt(const QString& prompt)
{
    return send(prompt, promptInterface, QStringLiteral("Prompt"), {QString()});
}

QString objectPath(const QDBusMessage& reply, int index)
{
    const QVariant value = reply.arguments().value(index);
    return value.canConvert<QDBusObjectPath>() ? value.value<QDBusObjectPath>().path() : QString();
}

// The default collection's object path; "/" when there is none, empty when nobody answers.
QCoro::Task<QString> defaultCollection()
{
    QDBusPendingCall pending = readDefaultAlias();
    const QDBusMessage reply = co_await pending;
    co_return reply.type() == QDBusMessage::ReplyMessage ? objectPath(reply, 0) : QString();
}

// Receives the prompt's one Completed signal.
class PromptWatch : public QObject {
    Q_OBJECT
public:
    bool done = false;

public Q_SLOTS:
    void completed(bool /*dismissed*/, const QDBusVariant& /*result*/)
    {
        done = true;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();
};

bool watchPrompt(const QString& prompt, PromptWatch* watch, bool on)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString signal = QStringLiteral("Completed");
    return on
        ? bus.connect(serviceName, prompt, promptInterface, signal, watch, SLOT(completed(bool, QDBusVariant)))
        : bus.disconnect(serviceName, prompt, promptInterface, signal, watch, SLOT(completed(bool, QDBusVariant)));
}

// Shows the prompt the service handed out and waits until the user has answered it.
QCoro::Task<> runPrompt(QString prompt)
{
    if (prompt.isEmpty() || prompt == noObject)
        co_return;
    PromptWatch watch;
    if (!watchPrompt(prompt, &watch, true))
        co_return;
    QDBusPendingCall pending = showPrompt(prompt);
    const QDBusMessage shown = co_await pending;
    if (shown.type() == QDBusMessage::ReplyMessage && !watch.done)
        co_await qCoro(&watch, &PromptWatch::finished);
    watchPrompt(prompt, &watch, false);
}

} // namespace

namespace SecretServiceKeyring {

QCoro::Task<State> defaultCollectionState()
{
    const QString collection = co_await defaultCollection();
    if (collection.isEmpty())
        co_return State::unavailable;
    if (collection == noObject)
        co_return State::missing;
    QDBusPendingCall pending = readLocked(collection);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage)
        co_return State::unavailable;
    const bool locked = reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
    co_return locked ? State::locked : State::unlocked;
}

QCoro::Task<State> askToUnlock()
{
    const QString collection = co_await defaultCollection();
    if (collection.isEmpty())
        co_return State::unavailable;
    QDBusPendingCall pending = requestUnlock(collection);
    const QDBusMessage reply = co_await pending;
    if (reply.type() == QDBusMessage::ReplyMessage)
        co_await runPrompt(objectPath(reply, 1));
    co_return co_await defaultCollectionState();
}

} // namespace SecretServiceKeyring

#include "SecretServiceKeyring.moc"
