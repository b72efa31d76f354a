#include "app/ui/settings/PrivacySection.h"

#include "app/core/AppState.h"
#include "app/ui/settings/ToggleRow.h"

#include <QVBoxLayout>

PrivacySection::PrivacySection(AppState& appState, QWidget* parent)
    : SettingsSection(parent)
    , m_appState(appState)
{
    m_sharing = new ToggleRow(this);
    body()->addWidget(m_sharing);
    connect(m_sharing, &ToggleRow::toggled, &appState, &AppState::setDataSharingConsent);
    connect(&appState, &AppState::dataSharingConsentChanged, this, &PrivacySection::refresh);
    retranslate();
    refresh();
}

void PrivacySection::refresh()
{
    m_sharing->setOn(m_appState.dataSharingConsent());
}

void PrivacySection::retranslate()
{
    setTitle(tr("Privacy"));
    m_sharing->setTexts(tr("Help improve Amharic AI"), tr("Share future recordings for training. Turn off anytime."));
}
