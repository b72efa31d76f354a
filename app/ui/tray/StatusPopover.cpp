/*
 * Builds the tray's popover window, places it under or over the tray icon or on the pointer inside
 * a screen's available area, and closes it on Escape or when it loses a focus it had. open()
 * chooses a screen and geometry only while hidden, so a repeated call just raises it; hideEvent
 * reports every close through closed() and clears the focus flag so the next showing starts over.
 */
#include "app/ui/tray/StatusPopover.h"

#include "app/ui/drop/AudioDropHostingView.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

StatusPopover::StatusPopover(QWidget* content)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_host(new AudioDropHostingView(content, this))
{
    // Closing the popover must not count toward quitting when it was the last window shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Meravox"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_host);
    setFixedSize(contentSize);
}

StatusPopover::~StatusPopover() = default;

QRect StatusPopover::placement(const QRect& iconGeometry, const QPoint& cursor, const QRect& available)
{
    // Example: an icon at x 1000..1023, y 0..23 puts the top at 24 and the left at 1011 − 170 =
    // 841.
    QRect frame(QPoint(0, 0), contentSize);
    if (iconGeometry.isEmpty()) {
        frame.moveCenter(cursor);
    } else {
        frame.moveTop(iconGeometry.bottom() + 1);
        frame.moveLeft(iconGeometry.center().x() - frame.width() / 2);
        // A panel at the bottom of the screen: hang above the icon instead.
        if (frame.bottom() > available.bottom() && iconGeometry.top() - frame.height() >= available.top())
            frame.moveBottom(iconGeometry.top() - 1);
    }
    // No screen was found: the frame is returned unclamped.
    if (available.isEmpty())
        return frame;
    // std::max keeps the upper bound at or above the lower one on a screen smaller than the
    // popover, as std::clamp requires; on x 0..1919 a 340-wide frame may start at 0..1580.
    frame.moveLeft(
        std::clamp(frame.left(), available.left(), std::max(available.left(), available.right() - frame.width() + 1)));
    frame.moveTop(
        std::clamp(frame.top(), available.top(), std::max(available.top(), available.bottom() - frame.height() + 1)));
    return frame;
}

void StatusPopover::open(const QRect& iconGeometry, bool activate)
{
    if (!isVisible()) {
        const QPoint cursor = QCursor::pos();
        QScreen* screen = nullptr;
        // Screen order: the icon's centre, then the pointer, then the primary screen.
        if (!iconGeometry.isEmpty())
            screen = QGuiApplication::screenAt(iconGeometry.center());
        if (screen == nullptr)
            screen = QGuiApplication::screenAt(cursor);
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
        setGeometry(placement(iconGeometry, cursor, available));
        // Opened by a later launch or a file prompt: the user may be typing elsewhere.
        setAttribute(Qt::WA_ShowWithoutActivating, !activate);
        show();
    }
    if (activate) {
        raise();
        activateWindow();
    }
}

void StatusPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Reset so that after the next opening only losing a focus gained again closes the popover.
    m_hadFocus = false;
    emit closed();
}

void StatusPopover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void StatusPopover::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isVisible())
        return;
    // An activation change seen before the popover ever had the focus closes nothing.
    if (isActiveWindow()) {
        m_hadFocus = true;
    } else if (m_hadFocus) {
        hide();
        emit closedByDeactivation();
    }
}
