/*
 * Keeps the filtered list of transcripts that the History tab shows, ready for display. Each
 * refresh replaces m_shown and m_locale inside a model reset. A refresh follows a history change,
 * an interface-language change or a new search text. data() answers by row from m_shown.
 * Timestamps are formatted on request with the stored locale, so a new locale only takes effect
 * through a refresh.
 */
#include "app/ui/history/HistoryListModel.h"

#include "app/history/HistorySearch.h"
#include "app/history/TranscriptionHistory.h"
#include "kit/store/InterfaceLanguage.h"

#include <QRegularExpression>

HistoryListModel::HistoryListModel(TranscriptionHistory& history, QObject* parent)
    : QAbstractListModel(parent)
    , m_history(history)
    , m_locale(interfaceLocale())
{
    connect(&history, &TranscriptionHistory::changed, this, &HistoryListModel::refresh);
    // Timestamps are written in the interface language.
    connect(&InterfaceLanguage::instance(), &InterfaceLanguage::changed, this, &HistoryListModel::refresh);
    // Fills m_shown at once; otherwise the list would stay empty until the first change.
    refresh();
}

void HistoryListModel::setSearch(const QString& search)
{
    // An unchanged search returns early, because every refresh resets the model and views lose
    // their current row.
    if (search == m_search)
        return;
    m_search = search;
    refresh();
}

bool HistoryListModel::historyIsEmpty() const
{
    return m_history.transcriptions().isEmpty();
}

void HistoryListModel::refresh()
{
    // m_shown and m_locale are replaced inside the reset, so attached views drop every index and
    // read all rows again afterwards.
    beginResetModel();
    m_locale = interfaceLocale();
    // Case is folded as the user's own locale does it, whatever the interface language.
    m_shown = HistorySearch::filter(m_history.transcriptions(), m_search, QLocale());
    endResetModel();
    // Emitted after endResetModel, so listeners already see the new row count.
    emit refreshed();
}

int HistoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const
{
    // Child indexes and rows outside m_shown give an empty QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TranscriptionEntry& entry = m_shown.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case TextRole:
        return entry.text;
    case TimestampTextRole:
        return timestampText(entry.timestamp, m_locale);
    case FileNameRole:
        return entry.sourceFileName ? QVariant(*entry.sourceFileName) : QVariant();
    case IdRole:
        return entry.id;
    default:
        return {};
    }
}

Qt::ItemFlags HistoryListModel::flags(const QModelIndex& index) const
{
    // "Editable" only so that the view can put a selectable copy of the text over the card.
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

QLocale HistoryListModel::interfaceLocale()
{
    if (InterfaceLanguage::instance().isAmharic())
        return QLocale(QLocale::Amharic, QLocale::Ethiopia);
    const QLocale system = QLocale::system();
    // An English system locale keeps its territory; any other system language falls back to United
    // States English, so a French system gets en_US.
    if (system.language() == QLocale::English)
        return system;
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QString HistoryListModel::timestampText(const QDateTime& timestamp, const QLocale& locale)
{
    // Qt has no "medium" date: take the locale's long one and keep only its month and day, the
    // month abbreviated, so each locale keeps its own order ("Mar 4" or "4 Mar").
    static const QRegularExpression weekday(QStringLiteral("d{4}[^dMy]*|[^dMy]*d{4}"));
    static const QRegularExpression year(QStringLiteral("[^dM]*y+[^dM]*"));
    static const QRegularExpression month(QStringLiteral("M{3,4}"));
    QString dateFormat = locale.dateFormat(QLocale::LongFormat);
    // Quoted literals go first, so their letters are never taken for d, M or y.
    dateFormat.remove(QRegularExpression(QStringLiteral("'[^']*'")));
    // Example with a long format "dddd, MMMM d, yyyy": the weekday and its separator go, leaving
    // "MMMM d, yyyy"; the year pattern then takes ", yyyy", leaving "MMMM d", and the month
    // becomes "MMM d".
    dateFormat.remove(weekday);
    dateFormat.remove(year);
    dateFormat.replace(month, QStringLiteral("MMM"));
    dateFormat = dateFormat.trimmed();
    // Separators left at either end, such as a trailing dot, are stripped until each end is a
    // letter.
    while (!dateFormat.isEmpty() && !dateFormat.back().isLetter())
        dateFormat.chop(1);
    while (!dateFormat.isEmpty() && !dateFormat.front().isLetter())
        dateFormat.remove(0, 1);
    // If the stripping lost the month or the day, the English order is used.
    if (!dateFormat.contains(QLatin1Char('M')) || !dateFormat.contains(QLatin1Char('d')))
        dateFormat = QStringLiteral("MMM d");
    // Shown in the machine's time zone, whatever zone the timestamp carries.
    const QDateTime local = timestamp.toLocalTime();
    return locale.toString(local.date(), dateFormat) + QStringLiteral(", ")
        + locale.toString(local.time(), QLocale::ShortFormat);
}
