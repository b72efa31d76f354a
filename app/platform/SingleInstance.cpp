#include "platform/SingleInstance.h"

#include "log/Log.h"

#include <QCoroLocalSocket>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <chrono>

using namespace std::chrono_literals;

namespace {
QString runtimeFolder()
{
    // Qt falls back to a private folder under /tmp when XDG_RUNTIME_DIR is unset or unsafe.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// A line longer than this is not one of ours.
constexpr qint64 maximumRequestLength = 8192;
} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance()
{
    if (m_server != nullptr)
        m_server->close();
}

QString SingleInstance::socketPath()
{
    return runtimeFolder() + QStringLiteral("/meravox.socket");
}

QString SingleInstance::lockPath()
{
    return runtimeFolder() + QStringLiteral("/meravox.lock");
}

bool SingleInstance::claim()
{
    QDir().mkpath(runtimeFolder());
    auto lock = std::make_unique<QLockFile>(lockPath());
    // Held for the life of the process, so it must never count as stale by age; a lock whose
    // process is gone still does.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    return true;
}

bool SingleInstance::listen()
{
    if (!m_lock || m_server != nullptr)
        return m_server != nullptr;
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Whatever socket file is there belongs to an instance that no longer holds the lock.
    QLocalServer::removeServer(socketPath());
    if (!server->listen(socketPath())) {
        qCWarning(lcMeravox) << "cannot listen on" << socketPath() << server->errorString();
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maximumRequestLength)
                    socket->abort();
                return;
            }
            const auto request = InstanceRequest::decode(socket->readLine(maximumRequestLength));
            socket->write(request ? "ok\n" : "?\n");
            // The answer must leave before a quit request ends the event loop.
            socket->flush();
            socket->disconnectFromServer();
            if (request)
                emit requestReceived(*request);
        });
    }
}

QCoro::Task<bool> SingleInstance::forward(InstanceRequest request, std::chrono::milliseconds patience)
{
    const QString path = socketPath();
    const QDeadlineTimer deadline(patience);
    while (true) {
        QLocalSocket socket;
        // A refused connection fails at once; only a pending one is worth waiting for.
        socket.connectToServer(path);
        if (socket.state() == QLocalSocket::ConnectedState
            || (socket.state() == QLocalSocket::ConnectingState && co_await qCoro(socket).waitForConnected(1s))) {
            co_await qCoro(socket).write(request.encode());
            const QByteArray answer = co_await qCoro(socket).readLine(maximumRequestLength, 2s);
            co_return answer.trimmed() == "ok";
        }
        if (deadline.hasExpired())
            co_return false;
        co_await QCoro::sleepFor(100ms);
    }
}
