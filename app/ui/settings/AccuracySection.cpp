/*
 * Lays out the two Accuracy switches and ties each one to its shared-store key through
 * SettingsBinding. retranslate sets their titles and descriptions.
 */
#include "app/ui/settings/AccuracySection.h"

#include "app/ui/settings/SettingsBinding.h"
#include "app/ui/settings/ToggleRow.h"
#include "kit/store/SettingsKeys.h"

#include <QVBoxLayout>

AccuracySection::AccuracySection(QWidget* parent)
    : SettingsSection(parent)
{
    m_autoCopy = new ToggleRow(this);
    m_addPunctuation = new ToggleRow(this);
    body()->addWidget(m_autoCopy);
    body()->addWidget(m_addPunctuation);
    SettingsBinding::bindToggle(*m_autoCopy, SharedStore::Key::autoCopy);
    // The "Add punctuation" switch is stored under the useCorrection key.
    SettingsBinding::bindToggle(*m_addPunctuation, SharedStore::Key::useCorrection);
    retranslate();
}

void AccuracySection::retranslate()
{
    setTitle(tr("Accuracy"));
    m_autoCopy->setTexts(tr("Auto-copy"), tr("Puts the finished transcript on the clipboard."));
    m_addPunctuation->setTexts(tr("Add punctuation"),
        tr("Safe Amharic spelling and orthography are always applied. This also adds punctuation without changing "
           "words."));
}
