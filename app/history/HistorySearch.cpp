#include "app/history/HistorySearch.h"

namespace HistorySearch {

QList<TranscriptionEntry> filter(const QList<TranscriptionEntry>& entries, const QString& search, const QLocale& locale)
{
    const QString query = search.trimmed();
    if (query.isEmpty())
        return entries;
    // The locale's lower case handles letters like the Turkish dotless i; case folding on top
    // catches forms that lower-casing alone leaves apart (final sigma).
    const QString needle = locale.toLower(query);
    QList<TranscriptionEntry> shown;
    for (const TranscriptionEntry& entry : entries) {
        if (locale.toLower(entry.text).contains(needle, Qt::CaseInsensitive))
            shown.append(entry);
    }
    return shown;
}

} // namespace HistorySearch
