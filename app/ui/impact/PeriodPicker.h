#pragma once

#include "app/history/ImpactPeriod.h"

#include <QWidget>

// The impact page's period picker: "7 days", "30 days", "All time" as one segmented capsule.
// Arrow keys move between the periods.
class PeriodPicker : public QWidget {
    Q_OBJECT
public:
    explicit PeriodPicker(QWidget* parent = nullptr);

    ImpactPeriod period() const { return m_period; }
    void setPeriod(ImpactPeriod period);
    // The segment's rectangle, for clicks (and tests that click).
    QRect segmentRect(ImpactPeriod period) const;

    QSize sizeHint() const override;

signals:
    void periodChanged(ImpactPeriod period);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont segmentFont() const;
    int segmentWidth() const;

    ImpactPeriod m_period = defaultImpactPeriod;
};
