/*
 * Paints a checkable, auto-exclusive button as a rounded card, with a radio-style ring on the left
 * and two lines of text beside it. The button's text is the title, and m_subtitle is the line
 * under it. When checked, the border and ring switch to the accent colour and the ring is filled.
 * Sizing and painting use the same fonts, padding and ring constants, so the size hint matches
 * what is drawn.
 */
#include "app/ui/onboarding/ChoiceCard.h"

#include "app/ui/Appearance.h"
#include "app/ui/main/MvxCard.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QPainter>

namespace {

constexpr int padding = 14;
constexpr int ring = 18;

} // namespace

ChoiceCard::ChoiceCard(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    // Auto-exclusive: checking one card unchecks the other checkable buttons that share its
    // parent.
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChoiceCard::setSubtitle(const QString& subtitle)
{
    m_subtitle = subtitle;
    // Asks the layout to query the size again and repaints the card so that the new line shows.
    updateGeometry();
    update();
}

QSize ChoiceCard::sizeHint() const
{
    const QFontMetrics title(Appearance::font(font(), 14, QFont::DemiBold));
    const QFontMetrics line(Appearance::font(font(), 12));
    // Width 360. Height is the padding above and below, the title line, a 2 px gap and the
    // subtitle line; for example, 28 + 19 + 2 + 16 = 65 with line heights of 19 and 16.
    return {360, padding * 2 + title.height() + 2 + line.height()};
}

void ChoiceCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(palette());
    // Inset by 1 so that the 1.5 px border is not clipped at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(isChecked() ? PopoverStyle::accent(palette()) : PopoverStyle::hairline(palette()), 1.5));
    painter.setBrush(MvxCard::cardColor(dark));
    painter.drawRoundedRect(card, 12, 12);

    // An 18 px ring, 14 px from the left edge and centred vertically. The inner dot is inset by 4
    // on each side, so it is 10 px across.
    const QRectF circle(padding, (height() - ring) / 2.0, ring, ring);
    painter.setPen(QPen(isChecked() ? PopoverStyle::accent(palette()) : PopoverStyle::secondary(palette()), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(PopoverStyle::accent(palette()));
        painter.drawEllipse(circle.adjusted(4, 4, -4, -4));
    }

    const QFont titleFont = Appearance::font(font(), 14, QFont::DemiBold);
    const QFont lineFont = Appearance::font(font(), 12);
    // Text starts at x = 46 (padding, ring, padding) and keeps the right padding. The title is
    // aligned to the top of this rectangle and the subtitle to its bottom.
    const qreal left = padding * 2 + ring;
    const QRectF textArea(left, padding, width() - left - padding, height() - 2 * padding);
    painter.setFont(titleFont);
    painter.setPen(PopoverStyle::primary(palette()));
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignTop, text());
    painter.setFont(lineFont);
    painter.setPen(PopoverStyle::secondary(palette()));
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignBottom, m_subtitle);
}
