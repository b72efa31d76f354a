#pragma once

#include "app/ui/settings/SettingsSection.h"

class QuotaModel;
class QLabel;

// "Plan": the plan's name, today's remaining minutes (red once the user is out of quota) and
// what the plan gives.
class PlanSection : public SettingsSection {
    Q_OBJECT
public:
    explicit PlanSection(QuotaModel& quota, QWidget* parent = nullptr);

    QString planName() const;
    // Empty while the remaining seconds are unknown.
    QString remainingLine() const;
    bool remainingShownAsOut() const { return m_out; }
    QString description() const;

protected:
    void retranslate() override;

private:
    QuotaModel& m_quota;
    QLabel* m_name = nullptr;
    QLabel* m_remaining = nullptr;
    QLabel* m_description = nullptr;
    bool m_out = false;
};
