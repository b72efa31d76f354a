/*
 * Paints `count` rounded marks in a row, with the one at the current index wider and in the accent
 * colour. The size is fixed once at construction from the count. setIndex repaints and renames the
 * widget for assistive tools only when the index actually changes.
 */
#include "app/ui/onboarding/ProgressDots.h"

#include "app/ui/popover/PopoverStyle.h"

#include <QEvent>
#include <QPainter>

namespace {

// Sizes in pixels: a plain dot's diameter, the current capsule's width, and the gap between marks.
constexpr qreal dot = 7;
constexpr qreal capsule = 20;
constexpr qreal gap = 6;

} // namespace

ProgressDots::ProgressDots(int count, QWidget* parent)
    : QWidget(parent)
    , m_count(count)
{
    setFixedSize(sizeHint());
    relabel();
}

void ProgressDots::setIndex(int index)
{
    if (m_index == index)
        return;
    m_index = index;
    relabel();
    update();
}

void ProgressDots::relabel()
{
    // The zero-based index is shown one-based: index 0 of 5 reads "Step 1 of 5".
    setAccessibleName(tr("Step %1 of %2").arg(m_index + 1).arg(m_count));
}

QSize ProgressDots::sizeHint() const
{
    // One capsule plus `count - 1` dots, each with a gap before it. With 5 marks that is 20 + 4 ×
    // (7 + 6) = 72 wide and 7 high, the same total the paint loop covers.
    return {int(capsule + (m_count - 1) * (dot + gap)), int(dot)};
}

void ProgressDots::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        relabel();
    QWidget::changeEvent(event);
}

void ProgressDots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    qreal x = 0;
    for (int i = 0; i < m_count; ++i) {
        const bool current = i == m_index;
        const qreal width = current ? capsule : dot;
        painter.setBrush(current ? PopoverStyle::accent(palette()) : PopoverStyle::tint(palette(), 0.2));
        // A corner radius of half the height gives every mark fully round ends.
        painter.drawRoundedRect(QRectF(x, 0, width, dot), dot / 2, dot / 2);
        x += width + gap;
    }
}
