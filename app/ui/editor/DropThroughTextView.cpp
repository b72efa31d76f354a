/*
 * Extends QPlainTextEdit in three ways. Drags and drops that carry URLs are ignored so the
 * enclosing window handles them, and pasting accepts only text without URLs. Press, double-click
 * and release flags let a release emit plainClicked only for a single left click that leaves no
 * selection outside composition. inputMethodEvent records whether pre-edit text is on screen.
 */
#include "app/ui/editor/DropThroughTextView.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QMouseEvent>

DropThroughTextView::DropThroughTextView(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

void DropThroughTextView::mousePressEvent(QMouseEvent* event)
{
    QPlainTextEdit::mousePressEvent(event);
    // Only a left press can end in plainClicked; each new press clears the multi-click mark.
    m_pressed = event->button() == Qt::LeftButton;
    m_multiClick = false;
}

void DropThroughTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    // A double click arrives after its first press, so the release that follows emits nothing.
    m_multiClick = true;
}

void DropThroughTextView::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    const bool plain = m_pressed && !m_multiClick && event->button() == Qt::LeftButton;
    m_pressed = false;
    // The position is read after the base release, where the click has put the caret.
    if (plain && !textCursor().hasSelection() && !m_hasMarkedText)
        emit plainClicked(textCursor().position());
}

void DropThroughTextView::inputMethodEvent(QInputMethodEvent* event)
{
    // Set before the base handler inserts the pre-edit, so code reacting to that text change
    // already sees the composing state.
    m_hasMarkedText = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

// Drags that carry files are ignored here so that they reach the window's drop handling.
void DropThroughTextView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

void DropThroughTextView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dragMoveEvent(event);
}

void DropThroughTextView::dropEvent(QDropEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

bool DropThroughTextView::canInsertFromMimeData(const QMimeData* source) const
{
    // Data with URLs is refused even when it also has text, so no file paths are inserted.
    return !source->hasUrls() && source->hasText();
}

void DropThroughTextView::insertFromMimeData(const QMimeData* source)
{
    // Only the plain text is inserted; any rich content is dropped.
    if (canInsertFromMimeData(source))
        textCursor().insertText(source->text());
}
