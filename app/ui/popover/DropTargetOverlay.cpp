/*
 * Paints the drop hint over its parent in three layers. First comes a nearly opaque veil in the
 * window colour. Then a rounded outline is filled with faint accent and stroked dashed. Last, a
 * symbol-and-label row is drawn centred. The label comes from tr() at construction and on each
 * language change, which also updates the accessible name.
 */
#include "app/ui/popover/DropTargetOverlay.h"

#include "app/ui/Appearance.h"
#include "app/ui/Symbol.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal cornerRadius = 12;
constexpr qreal lineWidth = 2;
constexpr int symbolSide = 18;
constexpr qreal inset = 8;

} // namespace

DropTargetOverlay::DropTargetOverlay(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(Appearance::font(font(), PopoverStyle::calloutSize + 1, QFont::DemiBold));
    retranslate();
}

void DropTargetOverlay::retranslate()
{
    m_text = tr("Drop to transcribe");
    setAccessibleName(m_text);
    update();
}

void DropTargetOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = PopoverStyle::accent(palette());
    // The stroke lies inside the outline's edge, which keeps a margin from the surface's border.
    const qreal edge = inset + lineWidth / 2;
    // With inset 8 and line width 2, edge is 9, so the 2 px stroke covers 8 to 10 px from the
    // widget's border.
    const QRectF outline = QRectF(rect()).adjusted(edge, edge, -edge, -edge);

    // The content underneath fades back so the label reads clearly.
    QColor veil = palette().color(QPalette::Window);
    veil.setAlphaF(0.92);
    painter.fillRect(rect(), veil);
    painter.setPen(Qt::NoPen);
    QColor fill = accent;
    fill.setAlphaF(0.10);
    painter.setBrush(fill);
    painter.drawRoundedRect(outline, cornerRadius, cornerRadius);

    QPen dashed(accent, lineWidth);
    // Dash lengths are in units of the pen width: 6 on, 4 off.
    dashed.setDashPattern({6 / lineWidth, 4 / lineWidth});
    dashed.setCapStyle(Qt::FlatCap);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, cornerRadius, cornerRadius);

    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(m_text);
    // Symbol, 8 px gap and label are centred as one row. For example, width 300 with a 120 px
    // label gives total 146 and left 77.
    const int total = symbolSide + 8 + textWidth;
    const qreal left = (width() - total) / 2.0;
    const qreal centreY = height() / 2.0;
    Symbol::paint(painter, QStringLiteral("waveform.badge.plus"),
        QRectF(left, centreY - symbolSide / 2.0, symbolSide, symbolSide), accent);
    painter.setPen(accent);
    painter.drawText(QRectF(left + symbolSide + 8, centreY - metrics.height() / 2.0, textWidth + 2, metrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

void DropTargetOverlay::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
