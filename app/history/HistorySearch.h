#pragma once

#include "app/history/TranscriptionEntry.h"

#include <QList>
#include <QLocale>
#include <QString>

// The history list as the search field narrows it.
namespace HistorySearch {

// Entries whose text contains the trimmed search text, ignoring case as the locale does; every
// entry when the search is blank. The order is kept; file names and dates are not searched.
QList<TranscriptionEntry> filter(
    const QList<TranscriptionEntry>& entries, const QString& search, const QLocale& locale = QLocale());

} // namespace HistorySearch
