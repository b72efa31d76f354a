/*
 * Turns a list of words into capsule chips, each holding a label and a × button, placed by a
 * FlowLayout that wraps them onto new lines. setItems skips a list identical to the current one.
 * Otherwise rebuild deletes every chip and makes new ones, and each button emits removeRequested
 * with its own word rather than an index.
 */
#include "app/ui/settings/FlowChips.h"

#include "app/ui/popover/PopoverStyle.h"
#include "app/ui/settings/FlowLayout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

// One word in a capsule with its remove button.
class WordChip : public QWidget {
public:
    explicit WordChip(QWidget* parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(PopoverStyle::tint(palette(), 0.08));
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // A corner radius of half the height makes the ends fully round.
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    }
};

} // namespace

FlowChips::FlowChips(QWidget* parent)
    : QWidget(parent)
{
    new FlowLayout(this, 6);
}

void FlowChips::setItems(const QStringList& items)
{
    // The size check forces a rebuild when the chips no longer match the stored items, even if the
    // list itself is unchanged.
    if (items == m_items && m_chips.size() == items.size())
        return;
    m_items = items;
    rebuild();
}

QToolButton* FlowChips::removeButton(int index) const
{
    // An out-of-range index gives nullptr; each chip holds exactly one QToolButton.
    return index >= 0 && index < m_chips.size() ? m_chips[index]->findChild<QToolButton*>() : nullptr;
}

void FlowChips::rebuild()
{
    qDeleteAll(m_chips);
    m_chips.clear();
    for (const QString& item : std::as_const(m_items)) {
        auto* chip = new WordChip(this);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 3, 4, 3);
        row->setSpacing(2);
        auto* label = new QLabel(item, chip);
        // Plain text keeps a word that looks like markup from being rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        row->addWidget(label);
        auto* remove = new QToolButton(chip);
        remove->setText(QStringLiteral("×"));
        remove->setAutoRaise(true);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setAccessibleName(tr("Remove %1").arg(item));
        connect(remove, &QToolButton::clicked, this, [this, item] { emit removeRequested(item); });
        row->addWidget(remove);
        layout()->addWidget(chip);
        m_chips << chip;
    }
    updateGeometry();
}

void FlowChips::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}
