/*
 * Paints the app's SVG icon in a square as tall as the widget, then the product name in a demibold
 * font at 60% of that height. sizeHint and paintEvent both derive from m_height and nameFont, so
 * the width follows the text. The size is fixed once, at construction.
 */
#include "app/ui/popover/ProductWordmark.h"

#include "app/ui/Appearance.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

const QString productName = QStringLiteral("Meravox");
// The icon's artwork leaves a margin inside its square; the name starts close to the artwork.
constexpr qreal iconGap = 0.16;

} // namespace

ProductWordmark::ProductWordmark(int height, QWidget* parent)
    : QWidget(parent)
    , m_height(height)
    , m_icon(new QSvgRenderer(QStringLiteral(":/popover/com.tamsel.meravox.svg")))
{
    setAccessibleName(productName);
    setFixedSize(sizeHint());
}

ProductWordmark::~ProductWordmark()
{
    // The renderer was created without a Qt parent, so it must be deleted here.
    delete m_icon;
}

QFont ProductWordmark::nameFont() const
{
    QFont f = Appearance::font(font(), m_height * 0.6, QFont::DemiBold);
    f.setLetterSpacing(QFont::PercentageSpacing, 98);
    return f;
}

QSize ProductWordmark::sizeHint() const
{
    const int text = QFontMetrics(nameFont()).horizontalAdvance(productName);
    // Icon square, gap and text, plus 2 pixels: at height 30 this is int(34.8) = 34 + text + 2.
    return {int(m_height * (1 + iconGap)) + text + 2, m_height};
}

void ProductWordmark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A missing or broken resource leaves only the name drawn.
    if (m_icon->isValid())
        m_icon->render(&painter, QRectF(0, 0, m_height, m_height));
    painter.setFont(nameFont());
    painter.setPen(PopoverStyle::primary(palette()));
    painter.drawText(QRectF(m_height * (1 + iconGap) - m_height * 0.06, 0, width(), m_height),
        Qt::AlignLeft | Qt::AlignVCenter, productName);
}
