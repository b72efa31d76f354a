#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The desktop's clipboard, and on X11 also the PRIMARY selection that some terminals paste from.
class Clipboard {
public:
    // Every format of what was on the clipboard, in the owner's order, so a paste can put it back.
    struct Snapshot {
        using Item = QList<std::pair<QString, QByteArray>>;
        // One entry per item; empty when the clipboard was empty.
        QList<Item> items;
    };

    // `paste` marks the text as transient so clipboard managers do not keep it in their history.
    enum class Purpose { copy, paste };

    virtual ~Clipboard() = default;

    virtual Snapshot snapshot() const = 0;
    // The same without blocking the event loop while another program hands its formats over;
    // formats too large to keep for a paste may be left out.
    virtual QCoro::Task<Snapshot> takeSnapshot() { co_return snapshot(); }
    // Replaces whatever the clipboard holds.
    virtual void setText(const QString& text, Purpose purpose) = 0;
    // Puts the snapshot's clipboard back, and the selection as it was before setSelectionText()
    // when this program still holds it.
    virtual void restore(const Snapshot& snapshot) = 0;
    virtual void clear() = 0;
    virtual QString text() const = 0;

    virtual bool supportsSelection() const = 0;
    // For terminals that paste PRIMARY; always transient. The selection it replaces is kept for
    // restore(), so PRIMARY is read only when a paste uses it.
    virtual void setSelectionText(const QString& text) = 0;

    // How many times other programs have asked for what this program last put on the clipboard or
    // the selection, so a paste can leave the text there until the target has taken it; none where
    // that cannot be seen.
    virtual std::optional<int> timesOurContentWasRead() const { return std::nullopt; }
};
