#pragma once

#include <QPlainTextEdit>

// A plain-text view that leaves file drags to the window around it (it never inserts file
// names), reports plain single clicks, and knows when an input method is composing.
class DropThroughTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DropThroughTextView(QWidget* parent = nullptr);

    // True while an input method shows uncommitted (pre-edit) text.
    bool hasMarkedText() const { return m_hasMarkedText; }

signals:
    // A single click that left no selection, at the caret's position (UTF-16 units).
    void plainClicked(int position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool m_hasMarkedText = false;
    // The press belongs to a double (or triple) click, which never opens a menu.
    bool m_multiClick = false;
    bool m_pressed = false;
};
