/*
 * Draws a segmented capsule with one equal-width segment per entry of impactPeriods, and turns
 * clicks and left/right arrow keys into setPeriod calls. setPeriod repaints and emits
 * periodChanged only when the period really changes. Every segment is as wide as the widest label
 * in the callout font plus padding. sizeHint, painting and hit testing all go through segmentRect,
 * so what is drawn and what is clickable always agree.
 */
#include "app/ui/impact/PeriodPicker.h"

#include "app/ui/Appearance.h"
#include "app/ui/main/MvxCard.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int pickerHeight = 28;
constexpr int padding = 2;
constexpr int textPadding = 14;

// Position of the period in impactPeriods; a period not found there gives the array's size.
qsizetype indexOf(ImpactPeriod period)
{
    return std::find(impactPeriods.begin(), impactPeriods.end(), period) - impactPeriods.begin();
}

} // namespace

PeriodPicker::PeriodPicker(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("period"));
}

void PeriodPicker::setPeriod(ImpactPeriod period)
{
    // Setting the current period again, for example by clicking the selected segment, emits
    // nothing.
    if (period == m_period)
        return;
    m_period = period;
    update();
    emit periodChanged(period);
}

QFont PeriodPicker::segmentFont() const
{
    return Appearance::font(font(), PopoverStyle::calloutSize, QFont::Medium);
}

int PeriodPicker::segmentWidth() const
{
    const QFontMetrics metrics(segmentFont());
    int widest = 0;
    for (ImpactPeriod period : impactPeriods)
        widest = std::max(widest, metrics.horizontalAdvance(label(period)));
    // Every segment shares the widest label's width, so they line up evenly; for example, a widest
    // label of 50 px gives 50 + 2 * 14 = 78 px per segment.
    return widest + 2 * textPadding;
}

QSize PeriodPicker::sizeHint() const
{
    // With three periods of 78 px each, the hint is 3 * 78 + 2 * 2 = 238 by 28.
    return {int(impactPeriods.size()) * segmentWidth() + 2 * padding, pickerHeight};
}

QRect PeriodPicker::segmentRect(ImpactPeriod period) const
{
    const int width = segmentWidth();
    // Segment i starts at 2 + i * width and is inset by the padding top and bottom, so it is 28 -
    // 4 = 24 px high.
    return {padding + int(indexOf(period)) * width, padding, width, pickerHeight - 2 * padding};
}

void PeriodPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(*this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PopoverStyle::tint(palette(), dark ? 0.10 : 0.07));
    // The track fills the whole widget and gets fully round ends, because its radius is half its
    // height.
    const QRectF track = QRectF(rect()).adjusted(0, 0, 0, 0);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);

    // The selected pill is drawn over the track. The focus ring is inset by half its 1.5 px pen so
    // that it stays inside the pill.
    const QRectF selected = segmentRect(m_period);
    painter.setBrush(MvxCard::cardColor(dark).lighter(dark ? 140 : 100));
    painter.drawRoundedRect(selected, selected.height() / 2, selected.height() / 2);
    if (hasFocus()) {
        painter.setPen(QPen(PopoverStyle::accent(palette()), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(
            selected.adjusted(0.75, 0.75, -0.75, -0.75), selected.height() / 2 - 1, selected.height() / 2 - 1);
    }

    painter.setFont(segmentFont());
    for (ImpactPeriod period : impactPeriods) {
        // The selected label uses the window text colour, and the others use the secondary colour.
        painter.setPen(period == m_period ? palette().color(QPalette::WindowText) : PopoverStyle::secondary(palette()));
        painter.drawText(segmentRect(period), Qt::AlignCenter, label(period));
    }
}

void PeriodPicker::mousePressEvent(QMouseEvent* event)
{
    for (ImpactPeriod period : impactPeriods) {
        // The first segment under the press wins. Presses that land in the padding or outside
        // every segment go to the base class.
        if (segmentRect(period).contains(event->position().toPoint())) {
            setPeriod(period);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void PeriodPicker::keyPressEvent(QKeyEvent* event)
{
    const qsizetype index = indexOf(m_period);
    // The arrows follow reading direction, so in right-to-left layouts Right steps to the previous
    // period. Steps stop at either end without wrapping. Other keys go to the base class.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (event->key() == (rtl ? Qt::Key_Right : Qt::Key_Left) && index > 0)
        setPeriod(impactPeriods[size_t(index - 1)]);
    else if (event->key() == (rtl ? Qt::Key_Left : Qt::Key_Right) && index + 1 < qsizetype(impactPeriods.size()))
        setPeriod(impactPeriods[size_t(index + 1)]);
    else
        QWidget::keyPressEvent(event);
}

void PeriodPicker::changeEvent(QEvent* event)
{
    // The labels' widths depend on both the language and the font, so sizeHint must be recomputed,
    // not just repainted.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
