#pragma once

#include "app/platform/Clipboard.h"

#include <QStringList>

// An in-memory clipboard that remembers what was done to it.
class FakeClipboard : public Clipboard {
public:
    // What the clipboard holds now; tests may put anything here (an image, several formats).
    Snapshot::Item content;
    // Whether the current content was set as transient paste text.
    bool transient = false;

    // The next this many setText() calls leave the content as it was, as X does with a request
    // whose time stamp is older than the current owner's.
    int refusals = 0;

    mutable int snapshotCount = 0;
    // Every text set, in order, with the purpose it was set for.
    QList<std::pair<QString, Purpose>> textsSet;

    Snapshot snapshot() const override;
    void setText(const QString& text, Purpose purpose) override;
    void restore(const Snapshot& snapshot) override;
    void clear() override;
    QString text() const override;
    // No PRIMARY selection, as on a desktop without one.
    bool supportsSelection() const override { return false; }
    void setSelectionText(const QString&) override { }
};
