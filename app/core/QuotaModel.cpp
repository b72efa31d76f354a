/*
 * Copies the daily allowance from the stored snapshot into properties and emits changed. refresh()
 * first runs the probe, which updates the snapshot, then reloads. The current tier decides the
 * wording of cloud errors.
 */
#include "app/core/QuotaModel.h"

#include "kit/store/QuotaSnapshot.h"
#include "kit/store/SharedStore.h"

#include <QPointer>

QuotaModel::QuotaModel(Probe probe, QObject* parent)
    : QObject(parent)
    , m_probe(std::move(probe))
{
}

void QuotaModel::reload()
{
    const QuotaSnapshot snapshot = QuotaSnapshot::load();
    m_tier = snapshot.tier;
    m_limitSeconds = snapshot.limitSeconds;
    m_remainingSeconds = snapshot.remainingSeconds;
    m_creditSeconds = snapshot.creditSeconds;
    // A stored bestAllowed always wins. An unknown tier allows best. Otherwise only beta,
    // unlimited and pro allow it.
    if (const auto stored = snapshot.bestAllowed)
        m_bestQualityAllowed = *stored;
    else if (!m_tier)
        m_bestQualityAllowed = true;
    else
        m_bestQualityAllowed = *m_tier == QStringLiteral("beta") || *m_tier == QStringLiteral("unlimited")
            || *m_tier == QStringLiteral("pro");
    emit changed();
    // Turning the quality setting down after the emit keeps a plan without best from starting a
    // best-quality dictation.
    if (!m_bestQualityAllowed && SharedStore::transcriptionQuality() == MeravoxTranscriptionQuality::best)
        SharedStore::setValue(SharedStore::Key::transcriptionQuality, MeravoxTranscriptionQuality::fast);
}

void QuotaModel::refresh()
{
    [](QPointer<QuotaModel> self) -> QCoro::Task<> {
        co_await self->m_probe();
        if (self)
            self->reload();
    }(this);
}

std::optional<qint64> QuotaModel::availableSeconds() const
{
    // An unknown remaining balance gives nothing, even when there is credit. Example: 30 remaining
    // plus 60 credit gives 90.
    if (!m_remainingSeconds)
        return std::nullopt;
    return *m_remainingSeconds + m_creditSeconds;
}

bool QuotaModel::isOutOfQuota() const
{
    const auto available = availableSeconds();
    // Only a known balance below one second counts as out of quota. An unknown balance never does.
    return available && *available < 1;
}

QString QuotaModel::userMessage(const ProxyError& error) const
{
    switch (error.kind) {
    case ProxyError::Kind::limitReached:
        if (m_tier == QStringLiteral("free"))
            return tr("You've used today's free minutes. Create an account in Settings for 7 minutes a day.");
        if (m_tier == QStringLiteral("account"))
            return tr("You've used today's 7 minutes. Your minutes reset at midnight.");
        // Other plans use the backend's description, or a plain text when the description is
        // empty.
        if (const QString description = error.description(); !description.isEmpty())
            return description;
        return tr("Daily limit reached.");
    case ProxyError::Kind::timedOut:
        return tr("The connection is too slow right now. Please try again in a moment.");
    case ProxyError::Kind::server:
    case ProxyError::Kind::rejected:
    case ProxyError::Kind::capacity:
        // These kinds show the message exactly as the error carries it.
        return error.message;
    }
    return error.description();
}

QString QuotaModel::userMessage(const CloudError& error) const
{
    if (const ProxyError* proxy = error.proxyError())
        return userMessage(*proxy);
    return error.description();
}

QString QuotaModel::limitReachedMessage() const
{
    // An error is built from the current figures so that the limit text gets the same plan wording
    // as a real refusal.
    return userMessage(ProxyError::limitReached(m_limitSeconds, m_remainingSeconds));
}
