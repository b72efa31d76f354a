#pragma once

#include "platform/InstanceRequest.h"

#include <QCoroTask>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;

// One Meravox per user session. The first instance holds a lock file and listens on a local
// socket in $XDG_RUNTIME_DIR; later launches hand their request to it and exit.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString socketPath();
    static QString lockPath();

    // Takes the instance lock: false when another instance holds it. A lock left behind by a
    // crashed instance is taken over. Needs no application object, so a launch that only
    // forwards its request never connects to the display.
    bool claim();
    // After claim(), with the application object: accepts requests from later launches.
    bool listen();

    // Hands the request to the running instance; true once it acknowledged. Retries for a while,
    // because that instance may be between taking the lock and listening.
    static QCoro::Task<bool> forward(
        InstanceRequest request, std::chrono::milliseconds patience = std::chrono::seconds(3));

signals:
    void requestReceived(const InstanceRequest& request);

private:
    void acceptConnections();

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
