/*
 * Talks to the Secret Service with asynchronous session-bus method calls. It resolves the
 * "default" alias to a collection path and reads that collection's Locked property. On request it
 * asks the service to unlock the collection, or to create one, and runs the prompt object the
 * service hands back. defaultCollectionState never prompts; askToUnlock prompts at most once and
 * then answers by calling defaultCollectionState again, so both report through the same checks.
 */
#include "SecretServiceKeyring.h"

#include "cloud/auth/SecretServicePrompt.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString collectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
// ReadAlias answers this path when no collection carries the alias, and the prompt calls answer it
// when no prompt is needed.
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
    // With no default collection, CreateCollection under the alias "default" makes one, so a
    // single request covers both the missing and the locked case.
    if (collection == noObject) {
        const QVariantMap properties {
            {collectionInterface + QStringLiteral(".Label"), QStringLiteral("Default keyring")}};
        return send(
            servicePath, serviceInterface, QStringLiteral("CreateCollection"), {properties, QStringLiteral("default")});
    }
    return send(servicePath, serviceInterface, QStringLiteral("Unlock"),
        {QVariant::fromValue(QList<QDBusObjectPath> {QDBusObjectPath(collection)})});
}

// Empty when the reply has no argument at index or it is not an object path; Unlock and
// CreateCollection both give their prompt as the second argument, hence index 1 in askToUnlock.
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
    // An error reply, such as no service on the bus, gives an empty string, which the callers turn
    // into State::unavailable.
    co_return reply.type() == QDBusMessage::ReplyMessage ? objectPath(reply, 0) : QString();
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
    // Properties.Get answers a variant wrapped in QDBusVariant; unwrapping it yields the boolean.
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
    // An error reply skips the prompt; either way the state is read again, so a dismissed prompt
    // still reports locked or missing.
    if (reply.type() == QDBusMessage::ReplyMessage)
        co_await SecretServicePrompt::run(objectPath(reply, 1));
    co_return co_await defaultCollectionState();
}

} // namespace SecretServiceKeyring
