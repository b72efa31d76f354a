#pragma once

#include "cloud/CloudError.h"
#include "cloud/ProxyError.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <QCoroTask>

// The daily allowance as this process last read it from the stored snapshot, with the texts that
// depend on it. Views bind to it; the session reads it before each dictation. Main thread only.
class QuotaModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> tier READ tier NOTIFY changed)
    Q_PROPERTY(std::optional<qint64> limitSeconds READ limitSeconds NOTIFY changed)
    Q_PROPERTY(std::optional<qint64> remainingSeconds READ remainingSeconds NOTIFY changed)
    Q_PROPERTY(qint64 creditSeconds READ creditSeconds NOTIFY changed)
    Q_PROPERTY(bool bestQualityAllowed READ bestQualityAllowed NOTIFY changed)

public:
    // Asks the backend for a fresh report (which lands in the snapshot).
    using Probe = std::function<QCoro::Task<bool>()>;

    explicit QuotaModel(Probe probe, QObject* parent = nullptr);

    std::optional<QString> tier() const { return m_tier; }
    std::optional<qint64> limitSeconds() const { return m_limitSeconds; }
    std::optional<qint64> remainingSeconds() const { return m_remainingSeconds; }
    qint64 creditSeconds() const { return m_creditSeconds; }
    bool bestQualityAllowed() const { return m_bestQualityAllowed; }

    // Remaining + credit seconds; nothing when today's remaining balance is unknown.
    std::optional<qint64> availableSeconds() const;
    bool isOutOfQuota() const;

    // Copies the stored snapshot. A plan without "best" turns the quality setting to "fast".
    void reload();
    // Probes, then reloads: after an account change, and whenever a view wants fresh figures.
    void refresh();

    // The user's text for a failed cloud call, worded for the current plan.
    QString userMessage(const CloudError& error) const;
    QString userMessage(const ProxyError& error) const;
    QString limitReachedMessage() const;

signals:
    void changed();

private:
    Probe m_probe;
    std::optional<QString> m_tier;
    std::optional<qint64> m_limitSeconds;
    std::optional<qint64> m_remainingSeconds;
    qint64 m_creditSeconds = 0;
    bool m_bestQualityAllowed = true;
};
