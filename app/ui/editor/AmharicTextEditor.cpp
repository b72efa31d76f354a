/*
 * Shows a transcript as plain text and splits long paragraphs on screen only. softBreakPositions
 * picks spaces to turn into newlines. breakLongParagraphs writes the altered text and pins a
 * QTextCursor on each break so the break follows later edits; text() turns those positions back
 * into spaces. setText sets m_settingText so onContentsChanged does not report its change as the
 * user's; onContentsChanged drops breaks the user removed, emits textEdited with the restored text
 * and schedules a spelling check. contextMenu adds spelling items and an add-to-dictionary item to
 * the standard menu for an Ethiopic word.
 */
#include "app/ui/editor/AmharicTextEditor.h"

#include "app/ui/editor/SpellingController.h"
#include "kit/store/UserWords.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace {

// True if any UTF-16 unit falls in the Ethiopic block U+1200–U+137F, so a word with one Ethiopic
// letter among Latin ones counts.
bool hasEthiopic(QStringView word)
{
    return std::any_of(
        word.begin(), word.end(), [](QChar c) { return c.unicode() >= 0x1200 && c.unicode() <= 0x137F; });
}

bool isSpace(QChar c)
{
    return c.isSpace() || c == u'\n';
}

// Paragraphs longer than this are shown in parts; each part ends at the first sentence end after
// `shownParagraphLength` characters (or at any space after twice that, for text without stops).
// Parts of a few hundred characters keep a keystroke's relayout near a millisecond.
constexpr qsizetype longParagraph = 1000;
constexpr qsizetype shownParagraphLength = 400;

bool endsSentence(QChar c)
{
    return c == u'።' || c == u'፧' || c == u'?' || c == u'!' || c == u'.';
}

// Positions of the spaces in `text` that are shown as paragraph breaks.
QList<qsizetype> softBreakPositions(const QString& text)
{
    QList<qsizetype> breaks;
    qsizetype paragraphStart = 0;
    // The `<=` also visits the empty last paragraph after a trailing newline, and an empty text
    // runs once; the loop ends once paragraphStart passes the size.
    while (paragraphStart <= text.size()) {
        qsizetype paragraphEnd = text.indexOf(u'\n', paragraphStart);
        if (paragraphEnd < 0)
            paragraphEnd = text.size();
        // Only paragraphs over 1000 characters are split; shorter ones get no breaks.
        if (paragraphEnd - paragraphStart > longParagraph) {
            qsizetype partStart = paragraphStart;
            // A candidate space is never a paragraph's first or last character, so i - 1 and i + 1
            // stay inside it; in a run of spaces only the last one can break.
            for (qsizetype i = paragraphStart + 1; i < paragraphEnd - 1; ++i) {
                if (text.at(i) != u' ' || text.at(i + 1) == u' ')
                    continue;
                const qsizetype length = i - partStart;
                // Example with a part starting at 0: a space at 420 right after '።' breaks (420 ≥
                // 400); with no sentence end, the first space at 800 or later breaks. The next
                // part starts one past that space.
                if ((length >= shownParagraphLength && endsSentence(text.at(i - 1)))
                    || length >= 2 * shownParagraphLength) {
                    breaks.append(i);
                    partStart = i + 1;
                }
            }
        }
        // Steps past the newline; after the last paragraph, paragraphEnd is the size, so this goes
        // past it and ends the loop.
        paragraphStart = paragraphEnd + 1;
    }
    return breaks;
}

} // namespace

AmharicTextEditor::AmharicTextEditor(QWidget* parent)
    : DropThroughTextView(parent)
    , m_spelling(new SpellingController(this, this))
{
    setFont(editorFont(18));
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUndoRedoEnabled(true);
    document()->setDocumentMargin(8);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    connect(document(), &QTextDocument::contentsChanged, this, &AmharicTextEditor::onContentsChanged);
    connect(this, &DropThroughTextView::plainClicked, m_spelling, &SpellingController::plainClick);
    m_spelling->scheduleCheck(std::chrono::milliseconds(0));
}

QFont AmharicTextEditor::editorFont(qreal pointSize)
{
    QFont font;
    // Families in order of preference; the first one installed with Ethiopic glyphs draws them.
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Ethiopic"),
        QStringLiteral("Abyssinica SIL"), QStringLiteral("Noto Serif Ethiopic")});
    font.setPointSizeF(pointSize);
    return font;
}

QString AmharicTextEditor::text() const
{
    QString text = toPlainText();
    // Each cursor has moved with the edits made since, so its current position is where the break
    // now sits; the position check skips a cursor at the very end.
    for (const QTextCursor& soft : m_softBreaks) {
        if (soft.position() < text.size())
            text[soft.position()] = u' ';
    }
    return text;
}

void AmharicTextEditor::breakLongParagraphs(const QString& text)
{
    // setPlainText replaces the whole content, so the old cursors would no longer mark breaks.
    m_softBreaks.clear();
    const QList<qsizetype> breaks = softBreakPositions(text);
    if (breaks.isEmpty()) {
        setPlainText(text);
        return;
    }
    // Each break replaces a space one for one, so indexes in `shown` equal indexes in `text` and
    // the cursors can go at the same positions.
    QString shown = text;
    for (const qsizetype at : breaks)
        shown[at] = u'\n';
    setPlainText(shown);
    // Cursors are made on the new content; edits before them shift their positions, which keeps
    // text() right after typing.
    for (const qsizetype at : breaks) {
        QTextCursor soft(document());
        soft.setPosition(int(at));
        m_softBreaks.append(soft);
    }
}

QMimeData* AmharicTextEditor::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    auto* data = new QMimeData;
    // Copies from text() so a copied range carries spaces where breaks are shown; the selection's
    // indexes fit both strings because their lengths match.
    data->setText(text().mid(selection.selectionStart(), selection.selectionEnd() - selection.selectionStart()));
    return data;
}

void AmharicTextEditor::setText(const QString& text)
{
    // Skips input method composition, the user's own edit coming back through the binding, and
    // unchanged text, so the caret and the undo history that setPlainText would clear stay as they
    // are.
    if (hasMarkedText() || m_isEditing || text == this->text())
        return;
    const QTextCursor previous = textCursor();
    const int location = previous.selectionStart();
    const int length = previous.selectionEnd() - location;
    // onContentsChanged ignores the contentsChanged signals that setPlainText emits while this is
    // set.
    m_settingText = true;
    breakLongParagraphs(text);
    m_settingText = false;
    const int n = int(text.size());
    // Clamps the old selection into the new text: a selection 8..12 in a new text of 10 characters
    // becomes 8..10.
    const int start = std::min(location, n);
    const int end = start + std::min(length, n - start);
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    m_spelling->scheduleCheck(std::chrono::milliseconds(0));
}

void AmharicTextEditor::onContentsChanged()
{
    if (m_settingText)
        return;
    // A break the user deleted (or typed over) is gone; a newline typed later is the user's own.
    m_softBreaks.removeIf([document = document()](const QTextCursor& soft) {
        return document->characterAt(soft.position()) != QChar::ParagraphSeparator;
    });
    // Stays true until the zero-time lambda runs, so a setText arriving in the same turn (an echo
    // of textEdited) is ignored.
    m_isEditing = true;
    emit textEdited(text());
    QTimer::singleShot(0, this, [this] { m_isEditing = false; });
    // Waits editDelay while the user types; each later edit bumps the generation, and the older
    // wait ends without checking.
    m_spelling->scheduleCheck(SpellingController::editDelay);
}

QMenu* AmharicTextEditor::contextMenu(int index)
{
    QTextCursor at(document());
    // Clamped into the document so cursorRect gets a real position; the standard menu is built for
    // the centre of that caret.
    at.setPosition(std::clamp(index, 0, int(document()->characterCount() - 1)));
    QMenu* menu = createStandardContextMenu(cursorRect(at).center());
    // When the newest undo step is a correction, the Undo item (object name "edit-undo") is
    // renamed to say so.
    if (m_spelling->undoIsCorrection()) {
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QLatin1String("edit-undo"))
                action->setText(SpellingController::undoCorrectionText());
        }
    }
    const QString text = this->text();
    const qsizetype length = text.size();
    qsizetype start = 0;
    qsizetype end = 0;
    const QTextCursor selection = textCursor();
    // With a selection, the word is the selected range; otherwise it grows from the index to the
    // nearest whitespace on each side, so index 2 in "ሰላም ዓለም" gives 0..3.
    if (selection.hasSelection()) {
        start = selection.selectionStart();
        end = selection.selectionEnd();
    } else {
        const qsizetype c = std::min<qsizetype>(index, length);
        start = c;
        while (start > 0 && !isSpace(text.at(start - 1)))
            --start;
        end = c;
        while (end < length && !isSpace(text.at(end)))
            ++end;
    }
    // A click on whitespace, or in empty text, gives an empty range and a standard menu.
    if (end <= start)
        return menu;
    const QString word = text.mid(start, end - start);
    if (!hasEthiopic(word))
        return menu;

    // New items go above the first standard action; on an empty menu value(0) is null and the
    // separator is appended.
    QAction* first = menu->actions().value(0);
    QAction* separator = menu->insertSeparator(first);
    // Falls back to the flag at the word's start, as for a click just past its last letter.
    std::optional<SpellingController::Flag> flag = m_spelling->flagAt(std::min<qsizetype>(length, index));
    if (!flag)
        flag = m_spelling->flagAt(start);
    QAction* top = separator;
    if (flag) {
        const QList<QAction*> items = m_spelling->menuItems(*flag, menu);
        menu->insertActions(separator, items);
        // menuItems always returns at least three actions, so first() exists; "Add to Dictionary"
        // then goes above all spelling items.
        top = items.first();
        // The separator that ends the spelling items.
        menu->insertSeparator(separator);
    }
    // The label and the stored word are the raw range, including any punctuation inside it.
    auto* add = new QAction(tr("Add “%1” to Dictionary").arg(word), menu);
    connect(add, &QAction::triggered, this, [word] { UserWords::addToDictionary(word); });
    menu->insertAction(top, add);
    return menu;
}

void AmharicTextEditor::contextMenuEvent(QContextMenuEvent* event)
{
    const int index = cursorForPosition(event->pos()).position();
    QMenu* menu = contextMenu(index);
    // contextMenu leaves the menu to its caller; here it deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
