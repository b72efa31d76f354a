#pragma once

#include <QUuid>
#include <QWidget>

class Clipboard;
class HistoryCardDelegate;
class HistoryListModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class TranscriptionHistory;

// The History tab: every kept transcript, newest first, with a search field, Copy and Delete on
// each card and "Clear all". Deleting and clearing act at once, without asking (there is no undo),
// and the history saves itself. Ctrl+F goes to the search field; Delete removes the focused card.
class HistoryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int searchFieldWidth = 180;

    HistoryView(TranscriptionHistory& history, Clipboard& clipboard, QWidget* parent = nullptr);

    HistoryListModel& model() const { return *m_model; }
    QLineEdit* searchField() const { return m_search; }
    QPushButton* clearAllButton() const { return m_clearAll; }
    QListView* list() const { return m_list; }
    HistoryCardDelegate& delegate() const { return *m_delegate; }
    bool emptyStateShown() const;
    QString emptyStateText() const;

    void copyEntry(const QUuid& id);
    void deleteEntry(const QUuid& id);
    // Removes the card with the keyboard focus (the one whose text has it, else the current one).
    void deleteFocusedEntry();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void refresh();

    TranscriptionHistory& m_history;
    Clipboard& m_clipboard;
    HistoryListModel* m_model = nullptr;
    HistoryCardDelegate* m_delegate = nullptr;
    QLabel* m_title = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_clearAll = nullptr;
    QStackedWidget* m_body = nullptr;
    QListView* m_list = nullptr;
    QWidget* m_emptyState = nullptr;
    QLabel* m_emptyText = nullptr;
    // The row to keep current after a delete, so that Delete can be pressed again and again.
    int m_rowAfterDelete = -1;
};
