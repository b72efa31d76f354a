/*
 * Lays out one card row: an icon, a title with a wrapped detail line beneath it, then a button and
 * a check mark at the right. The setters change only label text or one of two flags. refresh()
 * derives from the two flags which of button and check is shown, and the constructor ends with it
 * to apply the defaults (not granted, action available, so only the button shows). Button clicks
 * are passed on as actionRequested.
 */
#include "app/ui/onboarding/PermissionCard.h"

#include "app/ui/Appearance.h"
#include "app/ui/Symbol.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PermissionCard::PermissionCard(const QString& symbol, QWidget* parent)
    : MvxCard(12, parent)
{
    auto* row = new QHBoxLayout(this);
    const QMargins shadow = shadowMargins();
    // The card's shadow margins are added to each inset, so the content sits inside the drawn card
    // and not over its shadow.
    row->setContentsMargins(shadow.left() + 14, shadow.top() + 12, shadow.right() + 14, shadow.bottom() + 12);
    row->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(Symbol::pixmap(symbol, QSize(24, 24), PopoverStyle::accent(palette()), devicePixelRatioF()));
    icon->setFixedSize(24, 24);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setFont(Appearance::font(font(), 14, QFont::DemiBold));
    m_detail = new QLabel(this);
    m_detail->setFont(Appearance::font(font(), 12));
    m_detail->setWordWrap(true);
    QPalette secondary = m_detail->palette();
    secondary.setColor(QPalette::WindowText, PopoverStyle::secondary(palette()));
    m_detail->setPalette(secondary);
    lines->addWidget(m_title);
    lines->addWidget(m_detail);
    // A stretch factor of 1 lets the text column take all spare width, which pushes button and
    // check to the right edge.
    row->addLayout(lines, 1);
    m_action = new QPushButton(this);
    m_check = new QLabel(this);
    m_check->setPixmap(Symbol::pixmap(
        QStringLiteral("checkmark.circle.fill"), QSize(22, 22), PopoverStyle::accent(palette()), devicePixelRatioF()));
    m_check->setFixedSize(22, 22);
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    connect(m_action, &QPushButton::clicked, this, &PermissionCard::actionRequested);
    refresh();
}

void PermissionCard::setTitle(const QString& title)
{
    m_title->setText(title);
}

void PermissionCard::setDetail(const QString& detail)
{
    m_detail->setText(detail);
}

void PermissionCard::setActionTitle(const QString& title)
{
    m_action->setText(title);
}

void PermissionCard::setGranted(bool granted)
{
    m_granted = granted;
    refresh();
}

void PermissionCard::setActionAvailable(bool available)
{
    m_actionAvailable = available;
    refresh();
}

// Visibility is left alone here, so a disabled button stays on screen.
void PermissionCard::setActionEnabled(bool enabled)
{
    m_action->setEnabled(enabled);
}

void PermissionCard::refresh()
{
    m_check->setVisible(m_granted);
    // Granted takes priority: once granted, the button hides whatever availability says.
    m_action->setVisible(!m_granted && m_actionAvailable);
    // The check mark takes the title text current at this refresh. A later setTitle alone does not
    // rename it.
    m_check->setAccessibleName(m_granted ? m_title->text() : QString());
}
