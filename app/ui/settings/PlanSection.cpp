/*
 * Shows the plan's name, the remaining time and a description, all formatted by SettingsTexts from
 * the quota model. retranslate performs the whole refill and also answers QuotaModel::changed, so
 * a quota update and a language switch take the same path. The remaining line is hidden while the
 * remaining seconds are unknown, and it turns red while the quota is out.
 */
#include "app/ui/settings/PlanSection.h"

#include "app/core/QuotaModel.h"
#include "app/ui/Appearance.h"
#include "app/ui/popover/PopoverStyle.h"
#include "app/ui/settings/SettingsTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PlanSection::PlanSection(QuotaModel& quota, QWidget* parent)
    : SettingsSection(parent)
    , m_quota(quota)
{
    m_name = new QLabel(this);
    m_name->setFont(Appearance::font(font(), 17, QFont::DemiBold));
    m_remaining = new QLabel(this);
    m_description = descriptionLabel(this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_name);
    top->addStretch();
    top->addWidget(m_remaining);
    body()->addLayout(top);
    body()->addWidget(m_description);
    // A quota change re-reads everything, just as a language change does.
    connect(&quota, &QuotaModel::changed, this, &PlanSection::retranslate);
    retranslate();
}

QString PlanSection::planName() const
{
    return m_name->text();
}

QString PlanSection::remainingLine() const
{
    return m_remaining->isHidden() ? QString() : m_remaining->text();
}

QString PlanSection::description() const
{
    return m_description->text();
}

void PlanSection::retranslate()
{
    setTitle(tr("Plan"));
    const std::optional<QString> tier = m_quota.tier();
    m_name->setText(SettingsTexts::planName(tier));
    const std::optional<qint64> remaining = m_quota.remainingSeconds();
    // Hidden rather than blanked, so remainingLine() returns empty while it is unknown.
    m_remaining->setVisible(remaining.has_value());
    if (remaining)
        m_remaining->setText(SettingsTexts::remainingLine(*remaining));
    // Kept for remainingShownAsOut().
    m_out = m_quota.isOutOfQuota();
    // A copy of the label's palette, so only its WindowText colour changes.
    QPalette palette = m_remaining->palette();
    palette.setColor(
        QPalette::WindowText, m_out ? Appearance::recordingRed() : PopoverStyle::secondary(this->palette()));
    m_remaining->setPalette(palette);
    m_description->setText(SettingsTexts::planDescription(tier));
}
