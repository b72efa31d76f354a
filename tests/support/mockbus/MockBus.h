#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <memory>
#include <vector>

// A private D-Bus session bus of its own dbus-daemon, with python3-dbusmock services started on
// it. Everything ends with the object.
class MockBus {
public:
    MockBus();
    ~MockBus();
    MockBus(const MockBus&) = delete;
    MockBus& operator=(const MockBus&) = delete;

    // Why the bus cannot run here (for REQUIRE_TEST_TOOLS), or empty.
    static QString missing();

    // Starts the daemon and connects to it; false (with a test failure) when it does not start.
    bool start();
    QString address() const { return m_address; }
    QDBusConnection connection() const;

    // `python3 -m dbusmock ARGUMENTS…` on this bus; returns once `busName` is owned.
    bool spawn(const QStringList& arguments, const QString& busName);

    // The calls a dbusmock object at `path` received (org.freedesktop.DBus.Mock.GetCalls): each
    // as method name and arguments.
    struct Call {
        QString method;
        QVariantList arguments;
    };
    std::vector<Call> calls(const QString& busName, const QString& path) const;

private:
    QTemporaryFile m_config;
    QProcess m_daemon;
    std::vector<std::unique_ptr<QProcess>> m_mocks;
    QString m_address;
    QString m_connectionName;
};
