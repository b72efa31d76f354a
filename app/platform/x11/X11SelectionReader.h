#pragma once

#include "app/platform/Clipboard.h"

#include <QByteArray>

#include <chrono>

// Copies every format of an X selection out over a connection of its own, with blocking waits
// that belong on a worker thread: the GUI thread stays free, and can answer when the selection
// is our own. Each format has its own time limit, and formats larger than a limit are left out.
namespace X11SelectionReader {

struct Limits {
    // An image or an office selection can be tens of megabytes; more is not worth holding for
    // the third of a second a paste takes.
    qint64 largestFormatBytes = qint64(32) << 20;
    // For the owner to answer, and between the pieces of a large format: a slow machine still
    // makes progress, an owner that has stopped does not.
    std::chrono::milliseconds perFormat {1000};
    // For one format however it comes.
    std::chrono::milliseconds wholeFormat {10000};
};

// `selection` is "CLIPBOARD" or "PRIMARY". Formats are named as Qt names them ("text/plain"
// for the X string types), so QMimeData can put them back. Empty when the selection has no
// owner or the server cannot be reached.
Clipboard::Snapshot::Item read(const QByteArray& selection, Limits limits);

} // namespace X11SelectionReader
