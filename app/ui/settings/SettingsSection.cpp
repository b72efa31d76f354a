/*
 * Builds the frame every section shares: a bold title above a card whose inner widget holds the
 * body layout that subclasses fill. changeEvent turns each LanguageChange into the subclass's
 * retranslate. descriptionLabel gives subclasses a wrapped, smaller label in the secondary colour.
 */
#include "app/ui/settings/SettingsSection.h"

#include "app/ui/Appearance.h"
#include "app/ui/main/MvxCard.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

SettingsSection::SettingsSection(QWidget* parent)
    : QWidget(parent)
{
    m_title = new QLabel(this);
    m_title->setFont(Appearance::font(font(), 15, QFont::DemiBold));
    auto* card = new MvxCard(12, this);
    auto* cardLayout = new QVBoxLayout(card);
    // The card's margins leave room for its shadow; the content padding sits on the inner widget.
    cardLayout->setContentsMargins(MvxCard::shadowMargins());
    auto* inner = new QWidget(card);
    cardLayout->addWidget(inner);
    m_body = new QVBoxLayout(inner);
    m_body->setContentsMargins(16, 14, 16, 14);
    m_body->setSpacing(12);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(card);
}

QString SettingsSection::title() const
{
    return m_title->text();
}

void SettingsSection::setTitle(const QString& title)
{
    m_title->setText(title);
}

void SettingsSection::changeEvent(QEvent* event)
{
    // Subclasses call retranslate in their own constructors, because this constructor cannot reach
    // their override.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

QLabel* SettingsSection::descriptionLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setFont(Appearance::font(parent->font(), 12));
    QPalette palette = label->palette();
    // Derives the secondary colour from the label's own palette.
    palette.setColor(QPalette::WindowText, PopoverStyle::secondary(palette));
    label->setPalette(palette);
    return label;
}
