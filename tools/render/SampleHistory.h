#pragma once

#include "app/history/TranscriptionEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The history the render harness shows in place of the user's: Amharic and English, from the
// cloud and from this computer, dictated and from files, over two weeks with a streak up to today.
namespace SampleHistory {

// Newest first, timestamps counted back from `now`.
QList<TranscriptionEntry> entries(const QDateTime& now = QDateTime::currentDateTimeUtc());
// Writes them as the history file at `path` (a scratch folder's); false when that fails.
bool write(const QString& path, const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace SampleHistory
