#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

class AppState;

// The popover's round record button: starts a dictation, or stops it and transcribes.
class RecordButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal diameter = 68;
    static constexpr qreal hoverScale = 1.04;
    static constexpr qreal ringScale = 1.4;

    explicit RecordButton(AppState& appState, QWidget* parent = nullptr);

    // "stop.fill", "ellipsis" or "mic.fill".
    QString systemName() const;
    bool isHovering() const { return m_hovering; }
    bool isPulsing() const { return m_ring.state() == QAbstractAnimation::Running; }
    qreal currentScale() const { return m_scale; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void animateScale();

    AppState& m_appState;
    bool m_hovering = false;
    // The focus ring shows only for keyboard focus, not for the focus the popup gets on opening.
    bool m_keyboardFocus = false;
    qreal m_scale = 1;
    QVariantAnimation m_scaleAnimation;
    // 0 → 1: the ring grows from the button's edge to 1.4 times its size and fades out.
    QVariantAnimation m_ring;
};
