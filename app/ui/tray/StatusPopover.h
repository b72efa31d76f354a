#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class AudioDropHostingView;

// The window that hangs under the tray icon: frameless, out of the taskbar, its content one drop
// surface. It closes when another window takes the focus, or on Escape. Not a Qt::Popup: a popup grabs the
// pointer, so a file dragged from another application could never reach it.
class StatusPopover : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize contentSize {340, 430};

    // Takes `content`.
    explicit StatusPopover(QWidget* content);
    ~StatusPopover() override;

    AudioDropHostingView& host() const { return *m_host; }

    // Below the icon (above it when the panel is at the bottom), or centred on the pointer when
    // the tray does not say where the icon is; always inside `available`.
    static QRect placement(const QRect& iconGeometry, const QPoint& cursor, const QRect& available);

    // Shows the popover for a tray icon at `iconGeometry` (empty: unknown) unless it is open;
    // `activate` also raises it and gives it the focus.
    void open(const QRect& iconGeometry, bool activate);

signals:
    // Every close, however it came about.
    void closed();
    // The focus went to another window and the popover closed.
    void closedByDeactivation();

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    AudioDropHostingView* m_host;
    // Only losing a focus the popover had closes it, not the moments before it gets it.
    bool m_hadFocus = false;
};
