#pragma once

#include "app/history/TranscriptionEntry.h"

#include <QAbstractListModel>
#include <QList>
#include <QLocale>
#include <QString>

class TranscriptionHistory;

// The history list as the History tab shows it: newest first, narrowed by the search text, and
// refreshed at once whenever the history changes (a new transcript, a delete, clearing, another
// process's save). Main thread only.
class HistoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        TextRole = Qt::UserRole + 1,
        TimestampTextRole, // abbreviated month, day, hour and minute in the interface language's locale
        FileNameRole, // the source file's name; null for dictations
        IdRole, // QUuid
    };

    explicit HistoryListModel(TranscriptionHistory& history, QObject* parent = nullptr);

    QString search() const { return m_search; }
    void setSearch(const QString& search);

    // The entries shown, in order.
    const QList<TranscriptionEntry>& entries() const { return m_shown; }
    // Whether the history itself (not the filtered list) holds anything.
    bool historyIsEmpty() const;
    TranscriptionHistory& history() const { return m_history; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The locale of the interface language: Amharic (Ethiopia), or English with the system's
    // territory (so an English user in Britain keeps a 24-hour clock).
    static QLocale interfaceLocale();
    // "Mar 4, 3:07 PM" as the locale writes a date's month and day and a short time.
    static QString timestampText(const QDateTime& timestamp, const QLocale& locale);

signals:
    // After every refresh (a changed history or search).
    void refreshed();

public slots:
    void refresh();

private:
    TranscriptionHistory& m_history;
    QString m_search;
    QList<TranscriptionEntry> m_shown;
    QLocale m_locale;
};
