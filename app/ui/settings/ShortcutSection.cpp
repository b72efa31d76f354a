/*
 * Lays out the Shortcut section: a labelled recorder wired to the global shortcut, a usage hint,
 * and the way offer for desktops without a global grab. refresh() hides the label and recorder
 * when the grab is unavailable and leaves the offer to decide its own visibility.
 */
#include "app/ui/settings/ShortcutSection.h"

#include "app/platform/GlobalShortcut.h"
#include "app/ui/shortcut/ShortcutRecorder.h"
#include "app/ui/shortcut/ShortcutRecorderBinding.h"
#include "app/ui/shortcut/ShortcutWayOffer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ShortcutSection::ShortcutSection(GlobalShortcut& shortcut, QWidget* parent)
    : SettingsSection(parent)
    , m_shortcut(shortcut)
{
    m_label = new QLabel(this);
    m_recorder = new ShortcutRecorder(this);
    bindShortcutRecorder(*m_recorder, shortcut);
    auto* row = new QHBoxLayout;
    row->addWidget(m_label, 1, Qt::AlignTop);
    row->addWidget(m_recorder);
    m_hint = descriptionLabel(this);

    m_offer = new ShortcutWayOffer(shortcut, this);
    // When the GNOME agreement changes, refresh() runs so that availability and visibility are
    // read again.
    connect(m_offer, &ShortcutWayOffer::agreementChanged, this, &ShortcutSection::refresh);

    body()->addLayout(row);
    body()->addWidget(m_hint);
    body()->addWidget(m_offer);
    retranslate();
    refresh();
}

QWidget* ShortcutSection::toggleHelp() const
{
    return m_offer->lineHelp();
}

QPushButton* ShortcutSection::copyButton() const
{
    return m_offer->copyButton();
}

void ShortcutSection::refresh()
{
    const bool available = m_shortcut.isAvailable();
    m_label->setVisible(available);
    m_recorder->setVisible(available);
    m_offer->refresh();
    // The recorder is only re-read while it is shown.
    if (available)
        m_recorder->refresh();
}

void ShortcutSection::retranslate()
{
    setTitle(tr("Shortcut"));
    m_label->setText(tr("Dictation shortcut"));
    m_hint->setText(tr("Tap once to start, again to stop."));
}
