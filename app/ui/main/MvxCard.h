#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

class QPainter;

// The card every page of the main window draws its groups on: a rounded rectangle in the card
// colour with a soft shadow below it. The widget keeps room for the shadow around the card;
// `paint` draws the same card into any rectangle.
class MvxCard : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal shadowOpacity = 0.06;
    static constexpr qreal shadowBlur = 12;
    static constexpr qreal shadowOffsetY = 4;

    explicit MvxCard(qreal radius = 16, QWidget* parent = nullptr);

    qreal radius() const { return m_radius; }
    // White in the light appearance, (31, 32, 28) in the dark one.
    static QColor cardColor(bool dark);
    // The room the shadow takes around the card: a layout inside uses these as its margins.
    static QMargins shadowMargins();
    static void paint(QPainter& painter, const QRectF& card, qreal radius, bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
};
