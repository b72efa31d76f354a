#include "app/platform/SingleInstance.h"

#include "kit/log/Log.h"

#include <QCoroLocalSocket>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <chrono>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
// Ours alone: a real folder (not a link), owned by us, closed to everyone else.
bool isPrivateFolder(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool makePrivateFolder(const QString& path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(path);
}

// Socket addresses are limited to 108 bytes.
bool socketFits(const QString& folder)
{
    return QFile::encodeName(folder + QStringLiteral("/meravox.socket")).size()
        < qsizetype(sizeof(sockaddr_un::sun_path));
}

QString runtimeFolder()
{
    // $XDG_RUNTIME_DIR when it is sound; Qt answers nothing when it is unset and its own fallback
    // under /tmp belongs to someone else, and every launch would then think Meravox was running.
    const QString standard = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!standard.isEmpty() && isPrivateFolder(standard) && socketFits(standard))
        return standard;
    // Every launch must find the same folder, so the candidates are fixed, and each is checked.
    const QString uid = QString::number(::geteuid());
    const QString candidates[] = {
        QDir::tempPath() + QStringLiteral("/meravox-runtime-") + uid,
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/meravox-runtime"),
    };
    for (const QString& candidate : candidates) {
        QDir().mkpath(QFileInfo(candidate).absolutePath());
        if (makePrivateFolder(candidate) && socketFits(candidate))
            return candidate;
    }
    return {};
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
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/meravox.socket");
}

QString SingleInstance::lockPath()
{
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/meravox.lock");
}

QString SingleInstance::folder()
{
    return runtimeFolder();
}

SingleInstance::Claim SingleInstance::claim()
{
    if (runtimeFolder().isEmpty())
        return Claim::failed;
    auto lock = std::make_unique<QLockFile>(lockPath());
    // Held for the life of the process, so it must never count as stale by age; a lock whose
    // process is gone still does.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return lock->error() == QLockFile::LockFailedError ? Claim::heldElsewhere : Claim::failed;
    m_lock = std::move(lock);
    return Claim::claimed;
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
    if (path.isEmpty())
        co_return false;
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
