#include "platform/FakeClipboard.h"

Clipboard::Snapshot FakeClipboard::snapshot() const
{
    ++snapshotCount;
    Snapshot snapshot;
    if (!content.isEmpty())
        snapshot.items.append(content);
    if (hasSelection)
        snapshot.selection = selection.value_or(Snapshot::Item {});
    return snapshot;
}

void FakeClipboard::setText(const QString& text, Purpose purpose)
{
    content = {{QStringLiteral("text/plain"), text.toUtf8()}};
    transient = purpose == Purpose::paste;
    textsSet.append({text, purpose});
}

void FakeClipboard::restore(const Snapshot& snapshot)
{
    ++restoreCount;
    content = snapshot.items.isEmpty() ? Snapshot::Item {} : snapshot.items.first();
    transient = false;
    if (m_selectionChanged && snapshot.selection)
        selection = *snapshot.selection;
    m_selectionChanged = false;
}

void FakeClipboard::clear()
{
    ++clearCount;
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

void FakeClipboard::setSelectionText(const QString& text)
{
    if (!hasSelection)
        return;
    selection = Snapshot::Item {{QStringLiteral("text/plain"), text.toUtf8()}};
    m_selectionChanged = true;
}
