#pragma once

#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <QWidget>

class OverlayWindowHints;

// The pill's window: hosts the pill view centred in a transparent margin that holds its shadow.
// Only the capsule takes the pointer; clicks in the margin reach whatever lies below.
class HUDHostingView : public QWidget {
    Q_OBJECT
public:
    // `content` becomes a child, placed over the pill rectangle; `windowHints` outlives the view.
    HUDHostingView(QWidget* content, OverlayWindowHints& windowHints, QWidget* parent = nullptr);

    // 0 × 0 until set.
    QSize pillSize() const { return m_pillSize; }
    void setPillSize(QSize size);
    // The pill rectangle centred in the view.
    QRect pillRect() const;
    // Whether a point in the view's coordinates lands on the capsule.
    bool hitTest(QPoint point) const;
    static QPainterPath capsule(const QRectF& rect);

    // Shapes the window: pointer input only on the capsule; without a compositor the window is
    // also cut to it, since its transparent margin would show black.
    void updateShape();
    // Whether the window was last cut to the capsule.
    bool cutToCapsule() const { return m_cutToCapsule; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeContent();

    QWidget* m_content = nullptr;
    OverlayWindowHints& m_windowHints;
    QSize m_pillSize {0, 0};
    bool m_cutToCapsule = false;
    bool m_reshapeWhenExposed = false;
    QImage m_shadow;
};
