#pragma once

#include <QVariantAnimation>
#include <QWidget>

// The red recording dot. While shown it breathes between full and 45 % opacity, 0.9 s each way;
// with reduced motion it stays at full opacity. Qt cannot read the desktop's reduce-motion
// setting, so it is a property (off by default).
class RecordingDot : public QWidget {
    Q_OBJECT
public:
    static constexpr int diameter = 10;
    static constexpr int breathMilliseconds = 900;
    static constexpr qreal dimOpacity = 0.45;

    explicit RecordingDot(QWidget* parent = nullptr);

    bool breathing() const { return m_breathing; }
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    // The opacity the dot is drawn with now.
    qreal dotOpacity() const { return m_opacity; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void apply();

    bool m_breathing = false;
    bool m_reduceMotion = false;
    qreal m_opacity = 1;
    QVariantAnimation m_breath;
};
