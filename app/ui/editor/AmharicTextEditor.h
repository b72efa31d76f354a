#pragma once

#include "app/ui/editor/DropThroughTextView.h"

#include <QList>
#include <QTextCursor>

class QMenu;
class SpellingController;

// The Dictate tab's transcript editor: plain text in an Ethiopic-capable font, with the Amharic
// spelling review. `setText` is the tab's side of the binding (it leaves the user's composition
// and the edit in progress alone); `textEdited` is the editor's side. Main thread only.
//
// A long dictation arrives as one paragraph, and Qt lays out a whole paragraph again on every
// keystroke (30 ms and more for 5 000 words). The editor therefore shows a long paragraph in
// paragraphs of a few sentences: the space after a sentence becomes a paragraph break on screen
// only. `text()`, copies and `textEdited` give those breaks back as the spaces they were.
class AmharicTextEditor : public DropThroughTextView {
    Q_OBJECT
public:
    explicit AmharicTextEditor(QWidget* parent = nullptr);

    // An Ethiopic-capable font of `pointSize` points.
    static QFont editorFont(qreal pointSize);

    // The text as the user sees it written, with the display-only paragraph breaks as spaces.
    QString text() const;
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
    QMimeData* createMimeDataFromSelection() const override;

private:
    void onContentsChanged();
    // Puts display-only breaks into the paragraphs of `text` that are long enough to slow typing.
    void breakLongParagraphs(const QString& text);

    SpellingController* m_spelling;
    // Set while setText writes, so that the change is not reported back as the user's.
    bool m_settingText = false;
    // True from a user edit until the event loop turns once more.
    bool m_isEditing = false;
    // One cursor on each display-only break; a break the user deleted is dropped at once.
    QList<QTextCursor> m_softBreaks;
};
