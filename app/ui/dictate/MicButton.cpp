/*
 * Draws a round button whose symbol, colour, tooltip and enabled state all follow the shared
 * AppState. A click only asks AppState to toggle. AppState's statusChanged and isRecordingChanged
 * signals call refresh, which sets the enabled state, tooltip and accessible name and schedules a
 * repaint. paintEvent reads the status afresh each time, so no look is cached here. hitButton
 * limits clicks to the circle.
 */
#include "app/ui/dictate/MicButton.h"

#include "app/core/AppState.h"
#include "app/ui/Appearance.h"
#include "app/ui/Symbol.h"

#include <QEvent>
#include <QPainter>

using Kind = AppState::AppStatus::Kind;

MicButton::MicButton(AppState& appState, QWidget* parent)
    : QAbstractButton(parent)
    , m_appState(appState)
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    // The click changes nothing here; the look follows once AppState signals back.
    connect(this, &QAbstractButton::clicked, this, [this] { m_appState.toggle(false); });
    connect(&m_appState, &AppState::statusChanged, this, &MicButton::refresh);
    connect(&m_appState, &AppState::isRecordingChanged, this, &MicButton::refresh);
    // Sets tooltip and enabled state for the state at construction, before any signal fires.
    refresh();
}

QString MicButton::systemName() const
{
    switch (m_appState.status().kind) {
    case Kind::recording:
        return QStringLiteral("stop.fill");
    case Kind::transcribing:
        return QStringLiteral("ellipsis");
    default:
        return QStringLiteral("mic.fill");
    }
}

void MicButton::refresh()
{
    setEnabled(m_appState.status().kind != Kind::transcribing);
    setToolTip(m_appState.isRecording() ? tr("Stop and transcribe") : tr("Start dictating"));
    // Screen readers hear the same words as the tooltip.
    setAccessibleName(toolTip());
    update();
}

void MicButton::changeEvent(QEvent* event)
{
    // tr() depends on the installed translator, so a language change re-runs refresh to translate
    // the tooltip again.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QAbstractButton::changeEvent(event);
}

bool MicButton::hitButton(const QPoint& pos) const
{
    const QPointF centre = QRectF(rect()).center();
    const QPointF d = QPointF(pos) - centre;
    // Compares squared distances, so no square root is needed. With radius 44, the corner point
    // (0,0) lies 44²+44²=3872 from the centre (44,44), more than 1936, so a click there misses.
    return d.x() * d.x() + d.y() * d.y() <= (diameter / 2.0) * (diameter / 2.0);
}

void MicButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool recording = m_appState.status().kind == Kind::recording;
    QColor fill = recording ? Appearance::recordingRed() : palette().color(QPalette::Highlight);
    if (!isEnabled())
        fill = Appearance::withAlpha(fill, 0.5);
    else if (isDown())
        fill = fill.darker(115);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // Inset by one pixel so the antialiased edge is not clipped at the widget's border.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    // 0.38 × 88 gives a symbol square of about 33.4 points, centred in the button.
    const qreal symbol = diameter * 0.38;
    const QRectF symbolRect((width() - symbol) / 2.0, (height() - symbol) / 2.0, symbol, symbol);
    Symbol::paint(painter, systemName(), symbolRect, Qt::white);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}
