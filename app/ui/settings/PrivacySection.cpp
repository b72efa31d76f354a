/*
 * Holds one toggle bound to the data-sharing consent setting; the binding keeps the switch and the
 * stored value in step, and retranslate only sets the texts.
 */
#include "app/ui/settings/PrivacySection.h"

#include "app/ui/settings/SettingsBinding.h"
#include "app/ui/settings/ToggleRow.h"
#include "kit/store/SettingsKeys.h"

#include <QVBoxLayout>

PrivacySection::PrivacySection(QWidget* parent)
    : SettingsSection(parent)
{
    m_sharing = new ToggleRow(this);
    body()->addWidget(m_sharing);
    SettingsBinding::bindToggle(*m_sharing, SharedStore::Key::dataSharingConsent);
    retranslate();
}

void PrivacySection::retranslate()
{
    setTitle(tr("Privacy"));
    m_sharing->setTexts(tr("Help improve Amharic AI"), tr("Share future recordings for training. Turn off anytime."));
}
