#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

// One dictation-language chip: a capsule, filled with the accent colour when selected.
class Chip : public QAbstractButton {
    Q_OBJECT
public:
    explicit Chip(QWidget* parent = nullptr);

    bool isSelected() const { return isChecked(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool m_hovering = false;
    bool m_keyboardFocus = false;
    // How much of the selected look shows: a change of selection fades across.
    qreal m_selection = 0;
    QVariantAnimation m_fade;
};
