/*
 * Builds the final page: a check symbol, a heading, three "ready" lines, a shortcut row with its
 * recorder, an optional offer for the desktop's own way of setting the shortcut, and a
 * start-at-login box. Given a shortcut, the recorder is bound to it and the offer is created. The
 * offer's agreementChanged signal calls refresh(), which shows the recorder only where the
 * shortcut is available and then refreshes the offer. The bottom button's text and the login
 * choice are read through buttonText() and startAtLogin().
 */
#include "app/ui/onboarding/ShortcutPage.h"

#include "app/platform/GlobalShortcut.h"
#include "app/ui/Appearance.h"
#include "app/ui/popover/PopoverStyle.h"
#include "app/ui/shortcut/ShortcutRecorder.h"
#include "app/ui/shortcut/ShortcutRecorderBinding.h"
#include "app/ui/shortcut/ShortcutWayOffer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ShortcutPage::ShortcutPage(GlobalShortcut* shortcut, QWidget* parent)
    : OnboardingPageView(parent)
    , m_shortcut(shortcut)
{
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(
        symbolLabel(QStringLiteral("checkmark.circle.fill"), 48, PopoverStyle::accent(palette())), 0, Qt::AlignHCenter);
    m_title = heading();
    layout->addWidget(m_title);
    layout->addSpacing(6);
    auto* checks = new QVBoxLayout;
    // Each loop iteration stores its label through the reference, filling all three entries of
    // m_ready in order.
    for (QLabel*& label : m_ready) {
        auto* row = new QHBoxLayout;
        row->addWidget(symbolLabel(QStringLiteral("checkmark"), 14, PopoverStyle::accent(palette())));
        label = line(13, false);
        // Without wrapping, each line stays whole, so the column is as wide as its longest line.
        label->setWordWrap(false);
        row->addWidget(label, 1);
        checks->addLayout(row);
    }
    // Stretches on both sides centre the checks column as one block, which keeps its check symbols
    // lined up on the left.
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(checks);
    centred->addStretch();
    layout->addLayout(centred);
    layout->addSpacing(12);
    auto* shortcutRow = new QHBoxLayout;
    m_shortcutTitle = line(13, false);
    m_shortcutTitle->setFont(Appearance::font(font(), 13, QFont::DemiBold));
    m_recorder = new ShortcutRecorder(this);
    m_recorder->setObjectName(QStringLiteral("shortcutRecorder"));
    // Without a shortcut the recorder is still shown but bound to nothing.
    if (m_shortcut)
        bindShortcutRecorder(*m_recorder, *m_shortcut);
    shortcutRow->addStretch();
    shortcutRow->addWidget(m_shortcutTitle, 0, Qt::AlignTop);
    shortcutRow->addWidget(m_recorder);
    shortcutRow->addStretch();
    layout->addLayout(shortcutRow);
    if (m_shortcut) {
        m_offer = new ShortcutWayOffer(*m_shortcut, this);
        m_offer->setObjectName(QStringLiteral("shortcutWay"));
        m_offer->setMaximumWidth(440);
        layout->addWidget(m_offer, 0, Qt::AlignHCenter);
        connect(m_offer, &ShortcutWayOffer::agreementChanged, this, &ShortcutPage::refresh);
    }
    m_startAtLogin = new QCheckBox(this);
    m_startAtLogin->setObjectName(QStringLiteral("startAtLogin"));
    // Starts ticked, so starting at login stays on unless the user unticks it.
    m_startAtLogin->setChecked(true);
    layout->addWidget(m_startAtLogin, 0, Qt::AlignHCenter);
    layout->addStretch();
    retranslate();
    refresh();
}

QString ShortcutPage::buttonText() const
{
    return tr("Start dictating");
}

bool ShortcutPage::startAtLogin() const
{
    return m_startAtLogin->isChecked();
}

void ShortcutPage::refresh()
{
    // Where the desktop keeps the shortcut, a chord is recorded only once it may be set there.
    m_recorder->setVisible(!m_shortcut || m_shortcut->isAvailable());
    // The offer exists only when a shortcut was given.
    if (m_offer)
        m_offer->refresh();
}

void ShortcutPage::retranslate()
{
    m_title->setText(tr("You're all set"));
    m_ready[0]->setText(tr("Dictate in any app"));
    m_ready[1]->setText(tr("Amharic and English"));
    m_ready[2]->setText(tr("Your transcripts stay on this computer"));
    m_shortcutTitle->setText(tr("Shortcut"));
    m_startAtLogin->setText(tr("Start automatically at login"));
}
