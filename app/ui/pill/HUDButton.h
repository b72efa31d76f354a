#pragma once

#include <QAbstractButton>
#include <QString>

// A round button of the pill: a white symbol over a filled circle, which is also its hit shape.
// It never takes the keyboard focus, so clicking it leaves the focus where the user types.
class HUDButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int diameter = 24;

    HUDButton(QString system, bool prominent, QWidget* parent = nullptr);

    QString system() const { return m_system; }
    bool prominent() const { return m_prominent; }
    bool hovering() const { return m_hovering; }
    // Tooltip and accessible name at once.
    void setHelp(const QString& help);

    // The circle's fill for a prominent or plain button, hovered or not.
    static QColor fill(bool prominent, bool hovering);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_system;
    bool m_prominent = false;
    bool m_hovering = false;
};
