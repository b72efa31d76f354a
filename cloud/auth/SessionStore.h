#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

// Keeps the serialized session in the desktop's secret service (QtKeychain) under
// "com.tamsel.meravox.auth". When no secret service answers, the session lives in this object's
// memory for the rest of the run and is never written anywhere else.
class SessionStore {
public:
    static constexpr char service[] = "com.tamsel.meravox.auth";
    static constexpr char key[] = "session";

    // The stored session, or nothing when none is stored.
    QCoro::Task<std::optional<QByteArray>> load();
    QCoro::Task<> save(QByteArray session);
    QCoro::Task<> clear();

    // True once the secret service has failed this run.
    bool isMemoryOnly() const { return m_memoryOnly; }

private:
    void fallBackToMemory(const QString& reason);

    std::optional<QByteArray> m_memory;
    bool m_memoryOnly = false;
};
