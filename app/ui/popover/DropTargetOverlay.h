#pragma once

#include <QWidget>

// Covers a drop surface while a file drag hovers it: a dashed accent outline and "Drop to
// transcribe". It never takes the mouse, so the drag keeps going to the surface below.
class DropTargetOverlay : public QWidget {
    Q_OBJECT
public:
    explicit DropTargetOverlay(QWidget* parent = nullptr);

    QString text() const { return m_text; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    QString m_text;
};
