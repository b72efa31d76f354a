/*
 * Shows QuotaModel's remaining seconds as a capsule of text. refresh rebuilds it on each
 * QuotaModel::changed signal and on every language change, choosing the text, the accessible name
 * and a tone. textColor maps the tone to red, orange or the secondary colour, and sizeHint grows
 * with the text so the header layout makes room for it.
 */
#include "app/ui/popover/QuotaChip.h"

#include "app/core/QuotaModel.h"
#include "app/ui/Appearance.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QEvent>
#include <QPainter>

namespace {

// Below five minutes the chip turns orange.
constexpr qint64 warningBelowSeconds = 300;
// Space left and right of the text inside the capsule.
constexpr int horizontalPadding = 8;

} // namespace

QuotaChip::QuotaChip(QuotaModel& quota, QWidget* parent)
    : QWidget(parent)
    , m_quota(quota)
{
    setFont(Appearance::font(font(), PopoverStyle::captionSize, QFont::Medium));
    connect(&m_quota, &QuotaModel::changed, this, &QuotaChip::refresh);
    refresh();
}

void QuotaChip::refresh()
{
    const std::optional<qint64> remaining = m_quota.remainingSeconds();
    // No balance yet: the chip is hidden, and the box layout stops reserving room for it.
    if (!remaining) {
        m_text.clear();
        setAccessibleName(QString());
        hide();
        return;
    }
    // Zero or negative both count as the limit being reached.
    if (*remaining < 1) {
        m_tone = Tone::limit;
        m_text = tr("Limit reached");
        setAccessibleName(tr("Daily limit reached"));
    } else {
        // Whole minutes, rounded down: 299 seconds shows "4 min" in the warning tone, and 59
        // seconds shows "0 min".
        const qint64 minutes = *remaining / 60;
        m_tone = *remaining < warningBelowSeconds ? Tone::warning : Tone::secondary;
        m_text = tr("%1 min left today").arg(minutes);
        setAccessibleName(tr("%1 minutes left today").arg(minutes));
    }
    show();
    // The width of the text changed, so the layout must ask sizeHint again.
    updateGeometry();
    update();
}

QColor QuotaChip::textColor() const
{
    switch (m_tone) {
    case Tone::limit:
        return Appearance::recordingRed();
    case Tone::warning:
        return Appearance::warningOrange(Appearance::isDark(palette()));
    case Tone::secondary:
        break;
    }
    return PopoverStyle::secondary(palette());
}

QSize QuotaChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Height is the font height plus 6, and never less than 20.
    return {metrics.horizontalAdvance(m_text) + 2 * horizontalPadding, std::max(20, metrics.height() + 6)};
}

void QuotaChip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void QuotaChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    QColor fill = PopoverStyle::secondary(palette());
    // The fill uses 12% of the secondary colour's alpha, about 0.56 × 0.12 ≈ 0.067 in the light
    // appearance.
    fill.setAlphaF(fill.alphaF() * 0.12);
    painter.setBrush(fill);
    // A radius of half the height makes both ends fully round.
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setPen(textColor());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
