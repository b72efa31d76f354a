#pragma once

#include "app/platform/InstanceRequest.h"

#include <QCoroTask>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;

// One Meravox per user session. The first instance holds a lock file and listens on a local
// socket in a private runtime folder; later launches hand their request to it and exit.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The private folder of the lock and socket: $XDG_RUNTIME_DIR, or where that is unset or
    // unsound a folder we create and check (mode 0700, ours). Empty when none can be had.
    static QString folder();
    static QString socketPath();
    static QString lockPath();

    enum class Claim {
        claimed,
        heldElsewhere, // another instance runs: forward to it
        failed, // no lock could be taken at all (no private folder, an unwritable one)
    };
    // Takes the instance lock. A lock left behind by a crashed instance is taken over. Needs no
    // application object, so a launch that only forwards its request never connects to the display.
    Claim claim();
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
