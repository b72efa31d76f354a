#include "app/ui/settings/AccuracySection.h"

#include "app/core/AppState.h"
#include "app/ui/settings/ToggleRow.h"

#include <QVBoxLayout>

AccuracySection::AccuracySection(AppState& appState, QWidget* parent)
    : SettingsSection(parent)
    , m_appState(appState)
{
    m_autoCopy = new ToggleRow(this);
    m_addPunctuation = new ToggleRow(this);
    body()->addWidget(m_autoCopy);
    body()->addWidget(m_addPunctuation);
    connect(m_autoCopy, &ToggleRow::toggled, &appState, &AppState::setAutoCopy);
    connect(m_addPunctuation, &ToggleRow::toggled, &appState, &AppState::setUseCorrection);
    connect(&appState, &AppState::autoCopyChanged, this, &AccuracySection::refresh);
    connect(&appState, &AppState::useCorrectionChanged, this, &AccuracySection::refresh);
    retranslate();
    refresh();
}

void AccuracySection::refresh()
{
    m_autoCopy->setOn(m_appState.autoCopy());
    m_addPunctuation->setOn(m_appState.useCorrection());
}

void AccuracySection::retranslate()
{
    setTitle(tr("Accuracy"));
    m_autoCopy->setTexts(tr("Auto-copy"), tr("Puts the finished transcript on the clipboard."));
    m_addPunctuation->setTexts(tr("Add punctuation"),
        tr("Safe Amharic spelling and orthography are always applied. This also adds punctuation without changing "
           "words."));
}
