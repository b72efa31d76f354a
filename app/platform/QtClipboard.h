#pragma once

#include "app/platform/Clipboard.h"
#include "app/platform/ReadCountingMimeData.h"

#include <functional>
#include <memory>
#include <optional>

// The clipboard through Qt, which speaks the desktop's own protocol (X11 selections, Wayland
// data devices).
class QtClipboard : public Clipboard {
public:
    // Reads the clipboard's formats on a worker thread, for takeSnapshot(); without one the
    // formats are copied through Qt, which waits on the GUI thread.
    using Reader = std::function<Snapshot::Item()>;

    explicit QtClipboard(Reader reader = {});

    Snapshot snapshot() const override;
    QCoro::Task<Snapshot> takeSnapshot() override;
    void setText(const QString& text, Purpose purpose) override;
    void restore(const Snapshot& snapshot) override;
    void clear() override;
    QString text() const override;
    bool supportsSelection() const override;
    void setSelectionText(const QString& text) override;
    std::optional<int> timesOurContentWasRead() const override;

    // Formats that describe the transfer, not the content, or that Qt derives from another one.
    static bool isBookkeepingFormat(const QString& format);

private:
    Reader m_reader;
    // Shared with the content we put there, which the clipboard may delete at any time.
    std::shared_ptr<ReadCountingMimeData::Reads> m_reads = std::make_shared<ReadCountingMimeData::Reads>();
    // PRIMARY as it was before setSelectionText(), until restore().
    std::optional<Snapshot::Item> m_selectionBefore;
};
