/*
 * Shows the start-at-login switch and, in red beneath it, the reason the last switch failed.
 * Flipping the switch calls setStartAtLogin, which registers or unregisters the login item and
 * keeps any error. It then calls refresh, which sets the switch to whatever the login item reports
 * as enabled, so the switch shows the real state even after a failure.
 */
#include "app/ui/settings/GeneralSection.h"

#include "app/platform/LoginItem.h"
#include "app/ui/Appearance.h"
#include "app/ui/settings/ToggleRow.h"

#include <QLabel>
#include <QVBoxLayout>

GeneralSection::GeneralSection(LoginItem& loginItem, QWidget* parent)
    : SettingsSection(parent)
    , m_loginItem(loginItem)
{
    m_startAtLogin = new ToggleRow(this);
    m_failure = new QLabel(this);
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = m_failure->palette();
    palette.setColor(QPalette::WindowText, Appearance::recordingRed());
    m_failure->setPalette(palette);
    m_failure->hide();
    body()->addWidget(m_startAtLogin);
    body()->addWidget(m_failure);
    connect(m_startAtLogin, &ToggleRow::toggled, this, &GeneralSection::setStartAtLogin);
    retranslate();
    refresh();
}

QString GeneralSection::failure() const
{
    return m_failure->isHidden() ? QString() : m_failure->text();
}

void GeneralSection::refresh()
{
    m_startAtLogin->setOn(m_loginItem.isEnabled());
}

void GeneralSection::setStartAtLogin(bool on)
{
    const auto result = on ? m_loginItem.registerItem() : m_loginItem.unregisterItem();
    // A success clears the stored error, which hides the message.
    m_error = result ? std::nullopt : std::optional(result.error());
    m_failure->setVisible(m_error.has_value());
    m_failure->setText(m_error ? m_error->description() : QString());
    refresh();
}

void GeneralSection::retranslate()
{
    setTitle(tr("General"));
    m_startAtLogin->setTexts(
        tr("Start at login"), tr("Meravox is ready in the system tray whenever your computer starts."));
    // The error itself is kept, not its text, so a language change can show its description again.
    if (m_error)
        m_failure->setText(m_error->description());
}
