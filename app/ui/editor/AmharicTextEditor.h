#pragma once

#include "ui/editor/DropThroughTextView.h"

class QMenu;
class SpellingController;

// The Dictate tab's transcript editor: plain text in an Ethiopic-capable font, with the Amharic
// spelling review. `setText` is the tab's side of the binding (it leaves the user's composition
// and the edit in progress alone); `textEdited` is the editor's side. Main thread only.
class AmharicTextEditor : public DropThroughTextView {
    Q_OBJECT
public:
    explicit AmharicTextEditor(QWidget* parent = nullptr);

    // An Ethiopic-capable font of `pointSize` points.
    static QFont editorFont(qreal pointSize);

    QString text() const { return toPlainText(); }
    // Puts the tab's text into the view, keeping the selection within the new text; ignored while
    // an input method composes or during the user's own edit.
    void setText(const QString& text);

    SpellingController& spelling() const { return *m_spelling; }

    // The standard context menu of the position, with the dictionary and spelling items for a
    // word in Ethiopic script. The caller owns it.
    QMenu* contextMenu(int index);

signals:
    // The user changed the text (typing, pasting, a correction).
    void textEdited(const QString& text);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void onContentsChanged();

    SpellingController* m_spelling;
    // Set while setText writes, so that the change is not reported back as the user's.
    bool m_settingText = false;
    // True from a user edit until the event loop turns once more.
    bool m_isEditing = false;
};
