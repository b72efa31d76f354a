/*
 * Shows the automatic-check toggle, bound to the autoUpdateCheck setting, and a Check now button
 * that calls the update service. The button's enabled state follows canCheckNow(), which is read
 * again whenever the service signals a change.
 */
#include "app/ui/settings/UpdatesSection.h"

#include "app/ui/settings/SettingsBinding.h"
#include "app/ui/settings/ToggleRow.h"
#include "app/updates/UpdateService.h"
#include "kit/store/SettingsKeys.h"

#include <QPushButton>
#include <QVBoxLayout>

UpdatesSection::UpdatesSection(UpdateService& updates, QWidget* parent)
    : SettingsSection(parent)
    , m_updates(updates)
{
    m_automatic = new ToggleRow(this);
    m_checkNow = new QPushButton(this);
    body()->addWidget(m_automatic);
    body()->addWidget(m_checkNow, 0, Qt::AlignLeft);
    SettingsBinding::bindToggle(*m_automatic, SharedStore::Key::autoUpdateCheck);
    connect(m_checkNow, &QPushButton::clicked, &updates, &UpdateService::requestCheck);
    connect(&updates, &UpdateService::canCheckNowChanged, this, &UpdatesSection::refresh);
    retranslate();
    refresh();
}

void UpdatesSection::refresh()
{
    // The button is disabled while the service says no check can start, so a click cannot reach
    // requestCheck() then.
    m_checkNow->setEnabled(m_updates.canCheckNow());
}

void UpdatesSection::retranslate()
{
    setTitle(tr("Updates"));
    m_automatic->setTexts(tr("Check for updates automatically"),
        tr("Tells you when a new version is out. Nothing installs without asking."));
    m_checkNow->setText(tr("Check now"));
}
