/*
 * Paints m_data in three bands: a caption row, a fixed-height plot of bars, and a row with the
 * first and last day. Both text rows take their height from the caption font's line height.
 * barSlot splits the plot's width into equal slots, one per entry of m_data.words. Painting and
 * tooltips both use barSlot, so hover targets match the drawn bars. setData replaces the data and
 * repaints, and the largest value sets the vertical scale.
 */
#include "app/ui/impact/WordsChart.h"

#include "app/history/ImpactFormat.h"
#include "app/ui/Appearance.h"
#include "app/ui/history/HistoryListModel.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace {

constexpr int captionGap = 6;
constexpr qreal barGapShare = 0.3; // of each slot, between bars

} // namespace

WordsChart::WordsChart(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WordsChart::setData(DailyWords data)
{
    m_data = std::move(data);
    update();
}

QFont WordsChart::captionFont() const
{
    return Appearance::font(font(), PopoverStyle::captionSize);
}

QSize WordsChart::sizeHint() const
{
    const int line = QFontMetrics(captionFont()).height();
    // With a 16 px caption line this is 16 + 6 + 96 + 6 + 16 = 140 px high; the 400 px width is
    // only a preference.
    return {400, line + captionGap + chartHeight + captionGap + line};
}

QSize WordsChart::minimumSizeHint() const
{
    // The chart may narrow to 120 px but keeps its full height, so bars thin out instead of
    // squashing.
    return {120, sizeHint().height()};
}

QRectF WordsChart::plot() const
{
    const int line = QFontMetrics(captionFont()).height();
    // The plot sits under the caption line and its gap and spans the widget's full width;
    // plot.top() also positions the caption row.
    return QRectF(0, line + captionGap, width(), chartHeight);
}

QRectF WordsChart::barSlot(qsizetype bar) const
{
    const QRectF area = plot();
    const qsizetype bars = m_data.words.size();
    // With no data or an index out of range, this returns an empty rectangle, which contains no
    // point.
    if (bars == 0 || bar < 0 || bar >= bars)
        return {};
    // For example, a 400 px plot with 30 bars gives slots of about 13.3 px.
    const qreal slot = area.width() / qreal(bars);
    return {area.left() + slot * qreal(bar), area.top(), slot, area.height()};
}

QString WordsChart::caption() const
{
    // For example, a daysPerBar of 7 gives "Words per 7 days".
    if (m_data.daysPerBar <= 1)
        return tr("Words per day");
    return tr("Words per %1 days").arg(m_data.daysPerBar);
}

QString WordsChart::dayText(const QDate& day) const
{
    // Short month and day, in the interface locale.
    return HistoryListModel::interfaceLocale().toString(day, QStringLiteral("MMM d"));
}

void WordsChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = PopoverStyle::secondary(palette());
    const QColor accent = PopoverStyle::accent(palette());
    const QRectF area = plot();
    painter.setFont(captionFont());
    painter.setPen(secondary);
    const QRectF top(0, 0, width(), area.top() - captionGap);
    painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, caption());
    // The largest value is printed at the right of the caption row and labels the dashed top line.
    // It is printed only when some bar is above zero; the same check keeps the height division
    // below from dividing by zero.
    const qint64 maximum = m_data.maximum();
    if (maximum > 0)
        painter.drawText(
            top, Qt::AlignRight | Qt::AlignVCenter, ImpactFormat::count(maximum, HistoryListModel::interfaceLocale()));

    // The baseline, and a faint line at the top value.
    painter.setPen(QPen(PopoverStyle::tint(palette(), 0.14), 1));
    painter.drawLine(QPointF(area.left(), area.bottom() + 0.5), QPointF(area.right(), area.bottom() + 0.5));
    painter.setPen(QPen(PopoverStyle::tint(palette(), 0.07), 1, Qt::DashLine));
    painter.drawLine(QPointF(area.left(), area.top() + 0.5), QPointF(area.right(), area.top() + 0.5));

    painter.setPen(Qt::NoPen);
    for (qsizetype bar = 0; bar < m_data.words.size(); ++bar) {
        const QRectF slot = barSlot(bar);
        // The gap is 30% of the slot, capped at 8 px: a 13.3 px slot gives a 4 px gap and a 9.3 px
        // bar, and a 100 px slot gives an 8 px gap. A bar is never narrower than 1 px.
        const qreal gap = std::min(slot.width() * barGapShare, 8.0);
        const qreal barWidth = std::max(1.0, slot.width() - gap);
        const qint64 words = m_data.words.at(bar);
        if (words <= 0) {
            // An empty day still shows as a dot on the baseline, so the days can be counted.
            painter.setBrush(PopoverStyle::tint(palette(), 0.12));
            const qreal dot = std::min(barWidth, 4.0);
            // The dot is at most 4 px wide and 2 px tall, resting on the baseline.
            painter.drawRoundedRect(QRectF(slot.center().x() - dot / 2, area.bottom() - 2, dot, 2), 1, 1);
            continue;
        }
        // At least a sliver for the smallest non-zero day.
        const qreal h = std::max(3.0, area.height() * qreal(words) / qreal(maximum));
        // Each bar is centred in its slot and grows up from the baseline.
        const QRectF rect(slot.center().x() - barWidth / 2, area.bottom() - h, barWidth, h);
        const qreal r = std::min(3.0, barWidth / 2);
        QPainterPath path;
        // The rounded rectangle is extended down by the corner radius and then clipped to the bar.
        // This leaves only the top corners rounded and keeps the bottom flat on the baseline.
        path.addRoundedRect(rect.adjusted(0, 0, 0, r), r, r);
        painter.setBrush(accent);
        painter.save();
        painter.setClipRect(QRectF(rect.left(), rect.top(), rect.width(), rect.height()));
        painter.drawPath(path);
        painter.restore();
    }

    if (!m_data.words.isEmpty()) {
        painter.setPen(secondary);
        const QRectF bottom(0, area.bottom() + captionGap, width(), height() - area.bottom() - captionGap);
        painter.drawText(bottom, Qt::AlignLeft | Qt::AlignTop, dayText(m_data.firstDay));
        // The right-hand label is the last bar's last day. When a bar covers several days, this
        // can lie after that bar's first day.
        painter.drawText(bottom, Qt::AlignRight | Qt::AlignTop, dayText(m_data.lastDay(m_data.words.size() - 1)));
    }
}

bool WordsChart::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (qsizetype bar = 0; bar < m_data.words.size(); ++bar) {
            const QRectF slot = barSlot(bar);
            if (!slot.contains(help->pos()))
                continue;
            // A bar's first day is firstDay + bar * daysPerBar; for example, bar 2 with 7 days per
            // bar starts 14 days after firstDay.
            const QDate first = m_data.firstDay.addDays(bar * m_data.daysPerBar);
            const QDate last = m_data.lastDay(bar);
            const QString days
                = first == last ? dayText(first) : dayText(first) + QStringLiteral(" – ") + dayText(last);
            const QString words
                = QCoreApplication::translate("ImpactModel", "%1 words")
                      .arg(ImpactFormat::count(m_data.words.at(bar), HistoryListModel::interfaceLocale()));
            // Passing the slot's rectangle lets Qt hide the tooltip once the pointer leaves that
            // bar.
            QToolTip::showText(help->globalPos(), days + QStringLiteral(": ") + words, this, slot.toRect());
            return true;
        }
        // When the pointer is over no bar, any tooltip is hidden. The event counts as handled in
        // both cases.
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
