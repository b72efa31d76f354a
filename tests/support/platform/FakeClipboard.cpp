/*
 * Holds the clipboard as one in-memory item and records each snapshot taken and each text set. A
 * refusal counter stands in for an ownership request the system turned down.
 */
#include "platform/FakeClipboard.h"

Clipboard::Snapshot FakeClipboard::snapshot() const
{
    ++snapshotCount;
    Snapshot snapshot;
    if (!content.isEmpty())
        snapshot.items.append(content);
    return snapshot;
}

void FakeClipboard::setText(const QString& text, Purpose purpose)
{
    // Each refused call uses up one refusal and leaves content, transient and textsSet as they
    // were.
    if (refusals > 0) {
        --refusals;
        return;
    }
    content = {{QStringLiteral("text/plain"), text.toUtf8()}};
    transient = purpose == Purpose::paste;
    textsSet.append({text, purpose});
}

void FakeClipboard::restore(const Snapshot& snapshot)
{
    // Only the first item of the snapshot is put back; an empty snapshot empties the clipboard.
    content = snapshot.items.isEmpty() ? Snapshot::Item {} : snapshot.items.first();
    transient = false;
}

void FakeClipboard::clear()
{
    content.clear();
    transient = false;
}

QString FakeClipboard::text() const
{
    for (const auto& [format, bytes] : content)
        if (format == QLatin1String("text/plain"))
            return QString::fromUtf8(bytes);
    return {};
}
