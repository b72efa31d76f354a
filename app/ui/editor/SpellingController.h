#pragma once

#include "kit/text/spell/AmharicSpellChecker.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include <chrono>

class DropThroughTextView;
class QAction;

// Reviews the Amharic spelling of one text view: checks its text off the GUI thread (one pending
// check at a time, the latest wins), marks the flagged words with the misspelling underline, and
// offers proposals, "Keep as written" and a typed correction for them. Holds the view weakly:
// every operation does nothing once it is gone. Main thread only.
class SpellingController : public QObject {
    Q_OBJECT
public:
    using Flag = AmharicSpellChecker::Flag;

    static constexpr std::chrono::milliseconds editDelay {300};

    explicit SpellingController(DropThroughTextView* textView, QObject* parent = nullptr);

    // Cancels the pending check and schedules a new one after `delay` (0: at once).
    void scheduleCheck(std::chrono::milliseconds delay);
    void applyFlags(QList<Flag> flags);

    // The stored flags, also the stale ones; and those still matching the view's text.
    const QList<Flag>& flags() const { return m_flags; }
    QList<Flag> liveFlags() const;
    // The first live flag whose range holds `index`.
    std::optional<Flag> flagAt(qsizetype index) const;

    // Proposals, a separator, "Keep as written" and "Type a correction…", owned by `parent`.
    QList<QAction*> menuItems(const Flag& flag, QObject* parent);
    // Pops up the flag's menu under the word.
    void showMenu(const Flag& flag);
    // A plain click at `index`: the menu of the word there or just before it.
    void plainClick(qsizetype index);

    // Replaces a live flag's word as one undo step and puts the caret after it; false when the
    // flag is no longer live.
    bool replaceWord(const Flag& flag, const QString& text);
    // Stores the spelling as kept and unmarks every occurrence of it.
    void keepWord(const Flag& flag);
    // Opens the window-modal "Correction" dialog for the flag; its answer replaces this occurrence.
    void typeCorrection(const Flag& flag);

    // Whether the newest undo step is a correction made here, and the Undo text that names it.
    bool undoIsCorrection() const;
    static QString undoCorrectionText();

    // The open proposals menu or correction dialog, for the harness and tests.
    QMenu* menu() const { return m_menu; }
    QDialog* correctionDialog() const { return m_correctionDialog; }
    // Checks started and checks whose result was applied, for tests and the benchmark.
    int checksStarted() const { return m_checksStarted; }

signals:
    // After every applyFlags.
    void flagsApplied();

private:
    QCoro::Task<> runCheck(QString copy, std::chrono::milliseconds delay, quint64 generation);
    // The check's result, back on the main thread: applied unless the text or the request moved on.
    void finishCheck(const QString& copy, quint64 generation, QList<Flag> flags);
    void mark();

    QPointer<DropThroughTextView> m_textView;
    QList<Flag> m_flags;
    // Bumped by every scheduleCheck: a check whose generation is older has been cancelled.
    quint64 m_generation = 0;
    int m_checksStarted = 0;
    QPointer<QMenu> m_menu;
    QPointer<QDialog> m_correctionDialog;
    // The undo depth and text right after the last correction.
    int m_correctionUndoSteps = -1;
    QString m_textAfterCorrection;
};
