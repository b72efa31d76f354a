/*
 * Checks a view's text on a worker thread and shows the results as underlines and menus.
 * scheduleCheck bumps a generation counter and starts runCheck on a copy of the text; the
 * coroutine waits, obtains the shared checker and runs it off the GUI thread, and finishCheck
 * applies the flags only if the generation and the text still match. Stored flags go stale as the
 * user types, so marking, lookup and replacement all go through liveFlags. replaceWord records the
 * undo depth and text so undoIsCorrection can tell whether the next undo reverts it.
 */
#include "app/ui/editor/SpellingController.h"

#include "app/ui/editor/DropThroughTextView.h"
#include "kit/store/SharedStore.h"
#include "kit/store/UserWords.h"
#include "kit/text/spell/KnownWords.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <QCoroTimer>

namespace {

// A flag at 5 with length 3 needs at least 8 characters, and those three must still spell the
// word; an edit that shifts or changes them makes it stale.
bool isLive(const SpellingController::Flag& flag, const QString& text)
{
    return flag.location >= 0 && flag.length > 0 && flag.location + flag.length <= text.size()
        && QStringView(text).mid(flag.location, flag.length) == flag.word;
}

} // namespace

SpellingController::SpellingController(DropThroughTextView* textView, QObject* parent)
    : QObject(parent)
    , m_textView(textView)
{
}

void SpellingController::scheduleCheck(std::chrono::milliseconds delay)
{
    // Bumped before the early return, so an empty or read-only view also cancels the pending check
    // and loses its flags at once.
    const quint64 generation = ++m_generation;
    if (!m_textView || m_textView->isReadOnly() || m_textView->document()->isEmpty()) {
        applyFlags({});
        return;
    }
    // The task is not awaited: it runs until its first suspension and then continues from the
    // event loop.
    runCheck(m_textView->toPlainText(), delay, generation);
}

QCoro::Task<> SpellingController::runCheck(QString copy, std::chrono::milliseconds delay, quint64 generation)
{
    // This object may be destroyed during any co_await, so members are reached only through a
    // checked self.
    QPointer<SpellingController> self(this);
    if (delay.count() > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delay);
        co_await timer;
    }
    // A scheduleCheck made during the wait leaves this generation behind, and the check ends
    // unstarted.
    if (!self || self->m_generation != generation)
        co_return;
    const std::shared_ptr<const AmharicSpellChecker> checker = co_await AmharicSpellChecker::shared();
    if (!checker || !self || self->m_generation != generation)
        co_return;
    // Counted only once the checker is obtained and the request is still current.
    ++self->m_checksStarted;
    // Known words are read here on the main thread; the worker lambda gets its own copies of them,
    // the text and the checker, and touches no member.
    const QSet<QString> known = KnownWords::read();
    // Parented to the controller, so it goes with it; its finished signal is handled on the main
    // thread.
    auto* watcher = new QFutureWatcher<QList<Flag>>(self);
    connect(watcher, &QFutureWatcherBase::finished, self, [self, watcher, copy, generation] {
        // deleteLater lets result() still be read in this handler.
        watcher->deleteLater();
        if (self)
            self->finishCheck(copy, generation, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([checker, copy, known] { return checker->check(copy, known); }));
}

void SpellingController::finishCheck(const QString& copy, quint64 generation, QList<Flag> flags)
{
    if (m_generation != generation || !m_textView)
        return;
    // Flag positions refer to `copy`, so they are dropped if the view's text differs.
    if (m_textView->toPlainText() != copy)
        return;
    // While composing, nothing is applied; a new check after editDelay replaces this one.
    if (m_textView->hasMarkedText()) {
        scheduleCheck(editDelay);
        return;
    }
    applyFlags(std::move(flags));
}

void SpellingController::applyFlags(QList<Flag> flags)
{
    m_flags = std::move(flags);
    // mark goes through liveFlags, so stored flags that no longer match get no underline.
    mark();
    emit flagsApplied();
}

void SpellingController::mark()
{
    if (!m_textView)
        return;
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(QColor(229, 57, 53));
    QList<QTextEdit::ExtraSelection> selections;
    for (const Flag& flag : liveFlags()) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(m_textView->document());
        selection.cursor.setPosition(int(flag.location));
        selection.cursor.setPosition(int(flag.location + flag.length), QTextCursor::KeepAnchor);
        selection.format = format;
        selections.append(selection);
    }
    // Replaces every extra selection on the view with the current underlines.
    m_textView->setExtraSelections(selections);
}

QList<SpellingController::Flag> SpellingController::liveFlags() const
{
    QList<Flag> live;
    if (!m_textView)
        return live;
    // Read on each call; flagAt and mark both call this, so they see the current text.
    const QString text = m_textView->toPlainText();
    for (const Flag& flag : m_flags) {
        if (isLive(flag, text))
            live.append(flag);
    }
    return live;
}

std::optional<SpellingController::Flag> SpellingController::flagAt(qsizetype index) const
{
    for (const Flag& flag : liveFlags()) {
        // The range is half-open: an index at the word's end is outside it.
        if (flag.location <= index && index < flag.location + flag.length)
            return flag;
    }
    return std::nullopt;
}

QList<QAction*> SpellingController::menuItems(const Flag& flag, QObject* parent)
{
    QList<QAction*> items;
    for (const QString& proposal : flag.suggestions) {
        auto* item = new QAction(proposal, parent);
        // The flag is captured as it was when the menu was built; replaceWord checks again that it
        // is still live.
        connect(item, &QAction::triggered, this, [this, flag, proposal] { replaceWord(flag, proposal); });
        items.append(item);
    }
    auto* separator = new QAction(parent);
    separator->setSeparator(true);
    items.append(separator);
    auto* keep = new QAction(tr("Keep as written"), parent);
    connect(keep, &QAction::triggered, this, [this, flag] { keepWord(flag); });
    items.append(keep);
    auto* type = new QAction(tr("Type a correction…"), parent);
    connect(type, &QAction::triggered, this, [this, flag] { typeCorrection(flag); });
    items.append(type);
    return items;
}

void SpellingController::showMenu(const Flag& flag)
{
    if (!m_textView || !m_textView->window())
        return;
    QTextCursor cursor(m_textView->document());
    cursor.setPosition(int(flag.location));
    // The caret rectangle is in viewport coordinates; the menu opens 2 pixels below the start of
    // the word.
    const QRect start = m_textView->cursorRect(cursor);
    // One menu at a time; the old one deletes itself on close.
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(m_textView);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(menuItems(flag, menu));
    m_menu = menu;
    menu->popup(m_textView->viewport()->mapToGlobal(QPoint(start.left(), start.bottom() + 2)));
}

void SpellingController::plainClick(qsizetype index)
{
    std::optional<Flag> flag = flagAt(index);
    // A click just after a word's last letter puts the caret at its end, outside the range: a flag
    // at 4 with length 3 is found for index 7 through 6.
    if (!flag)
        flag = flagAt(index - 1);
    if (flag)
        showMenu(*flag);
}

bool SpellingController::replaceWord(const Flag& flag, const QString& text)
{
    // Refuses a range whose text changed after the menu opened, which would otherwise be
    // overwritten.
    if (!m_textView || m_textView->isReadOnly() || !liveFlags().contains(flag))
        return false;
    QTextCursor cursor(m_textView->document());
    // The edit block makes the replacement one undo step.
    cursor.beginEditBlock();
    cursor.setPosition(int(flag.location));
    cursor.setPosition(int(flag.location + flag.length), QTextCursor::KeepAnchor);
    cursor.insertText(text);
    cursor.endEditBlock();
    QTextCursor caret(m_textView->document());
    caret.setPosition(int(flag.location + text.size()));
    m_textView->setTextCursor(caret);
    // Depth and text right after the edit; undoIsCorrection needs both to match.
    m_correctionUndoSteps = m_textView->document()->availableUndoSteps();
    m_textAfterCorrection = m_textView->toPlainText();
    scheduleCheck(std::chrono::milliseconds(0));
    return true;
}

void SpellingController::keepWord(const Flag& flag)
{
    // Stored through UserWords, then every stored flag with the same word goes, not only this
    // occurrence, without running the checker again.
    UserWords::keepSpelling(flag.word);
    QList<Flag> remaining;
    for (const Flag& stored : std::as_const(m_flags)) {
        if (stored.word != flag.word)
            remaining.append(stored);
    }
    applyFlags(std::move(remaining));
}

void SpellingController::typeCorrection(const Flag& flag)
{
    if (!m_textView)
        return;
    // One correction dialog at a time.
    if (m_correctionDialog)
        m_correctionDialog->close();
    auto* dialog = new QDialog(m_textView->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once; the answer arrives through finished.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(tr("Correction"));
    auto* layout = new QVBoxLayout(dialog);
    auto* message = new QLabel(tr("Correction"), dialog);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    auto* field = new QLineEdit(flag.word, dialog);
    field->setObjectName(QStringLiteral("correctionField"));
    // 260 wide; at least 24 high, more when the editor's type needs it.
    field->setFont(m_textView->font());
    field->setFixedWidth(260);
    field->setMinimumHeight(24);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* replace = buttons->addButton(tr("Replace"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    replace->setDefault(true);
    layout->addWidget(message);
    layout->addWidget(field);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QPointer<SpellingController> self(this);
    connect(dialog, &QDialog::finished, this, [self, flag, field](int result) {
        const QString trimmed = field->text().trimmed();
        // Empty or unchanged input replaces nothing; replaceWord also refuses a flag that is no
        // longer live.
        if (result == QDialog::Accepted && !trimmed.isEmpty() && trimmed != flag.word && self)
            self->replaceWord(flag, trimmed);
    });
    m_correctionDialog = dialog;
    field->setFocus();
    dialog->open();
}

bool SpellingController::undoIsCorrection() const
{
    // A later edit changes the undo depth, and undoing and redoing other edits can restore the
    // depth but not the text, so both are compared.
    return m_textView && m_correctionUndoSteps >= 0
        && m_textView->document()->availableUndoSteps() == m_correctionUndoSteps
        && m_textView->toPlainText() == m_textAfterCorrection;
}

QString SpellingController::undoCorrectionText()
{
    return tr("Undo %1").arg(tr("Correction"));
}
