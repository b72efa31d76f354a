/*
 * Builds a row with a wrapped title, a smaller secondary-coloured description and a switch aligned
 * to the top right. The switch's clicked signal, emitted only on user action, becomes toggled().
 * setOn() changes the switch in code with its signals blocked.
 */
#include "app/ui/settings/ToggleRow.h"

#include "app/ui/Appearance.h"
#include "app/ui/popover/PopoverStyle.h"
#include "app/ui/settings/SettingsSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

ToggleRow::ToggleRow(QWidget* parent)
    : QWidget(parent)
{
    m_title = new QLabel(this);
    m_title->setWordWrap(true);
    m_description = new QLabel(this);
    m_description->setWordWrap(true);
    m_description->setFont(Appearance::font(font(), 12));
    QPalette palette = m_description->palette();
    palette.setColor(QPalette::WindowText, PopoverStyle::secondary(palette));
    m_description->setPalette(palette);
    m_switch = new SettingsSwitch(this);
    // The title label is the switch's buddy, so its mnemonic moves focus to the switch.
    m_title->setBuddy(m_switch);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(texts, 1);
    layout->addWidget(m_switch, 0, Qt::AlignTop);
    connect(m_switch, &SettingsSwitch::clicked, this, [this](bool on) { emit toggled(on); });
}

void ToggleRow::setTexts(const QString& title, const QString& description)
{
    m_title->setText(title);
    // The switch has no text of its own, so the title names it for accessibility.
    m_switch->setAccessibleName(title);
    m_description->setText(description);
    // An empty description is hidden so it leaves no gap under the title.
    m_description->setVisible(!description.isEmpty());
}

QString ToggleRow::titleText() const
{
    return m_title->text();
}

QString ToggleRow::descriptionText() const
{
    return m_description->text();
}

void ToggleRow::setOn(bool on)
{
    const QSignalBlocker blocker(m_switch);
    m_switch->setChecked(on);
}

bool ToggleRow::isOn() const
{
    return m_switch->isChecked();
}
