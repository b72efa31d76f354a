#pragma once

#include <QWidget>

// A row of dots, the current one drawn as a longer capsule in the accent colour.
class ProgressDots : public QWidget {
    Q_OBJECT
public:
    explicit ProgressDots(int count, QWidget* parent = nullptr);

    int count() const { return m_count; }
    int index() const { return m_index; }
    void setIndex(int index);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relabel();

    int m_count;
    int m_index = 0;
};
