/*
 * Draws a checkable button as a rounded track with a white knob and no text. Qt's button machinery
 * handles clicks, keys and the checked state, and painting only reads isChecked(), isEnabled() and
 * hasFocus().
 */
#include "app/ui/settings/SettingsSwitch.h"

#include "app/ui/popover/PopoverStyle.h"

#include <QPainter>

SettingsSwitch::SettingsSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SettingsSwitch::sizeHint() const
{
    return {38, 22};
}

// The whole widget rectangle counts as the button, including the one-pixel margin around the
// track.
bool SettingsSwitch::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    QColor fill = isChecked() ? PopoverStyle::accent(palette()) : PopoverStyle::tint(palette(), 0.18);
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.5f);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    if (hasFocus()) {
        QColor focus = PopoverStyle::accent(palette());
        focus.setAlphaF(0.5);
        painter.setPen(QPen(focus, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), radius, radius);
        painter.setPen(Qt::NoPen);
    }
    // At the 38 by 22 hint the track is 36 by 20 from (1,1) with radius 10. The knob is 16 across
    // at y 3, at x 3 when off and at 37 − 2 − 16 = 19 when on.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}
