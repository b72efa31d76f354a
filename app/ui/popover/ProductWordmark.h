#pragma once

#include <QWidget>

class QSvgRenderer;

// The product's mark for headers: the app icon beside the name "Meravox", fitted to a height.
class ProductWordmark : public QWidget {
    Q_OBJECT
public:
    explicit ProductWordmark(int height = 30, QWidget* parent = nullptr);
    ~ProductWordmark() override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont nameFont() const;

    int m_height;
    QSvgRenderer* m_icon;
};
