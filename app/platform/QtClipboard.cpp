/*
 * Implements the clipboard over QClipboard. Snapshots copy every non-empty format except
 * bookkeeping ones, setText() puts text there (marked for clipboard managers when it is for
 * paste), and restore() puts a snapshot back. All content set here is a ReadCountingMimeData
 * sharing m_reads, so reads by other programs are counted, while this program's own reads run
 * inside an OwnRead and are not. PRIMARY is saved at the first setSelectionText() and given back
 * by restore() only while this program still owns it.
 */
#include "app/platform/QtClipboard.h"

#include <QClipboard>
#include <QCoroFuture>
#include <QGuiApplication>
#include <QMimeData>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Clipboard managers (Klipper, CopyQ, GPaste and others) leave such content out of their history.
constexpr char passwordManagerHint[] = "x-kde-passwordManagerHint";

Clipboard::Snapshot::Item itemOf(const QMimeData* data)
{
    Clipboard::Snapshot::Item item;
    // Null content gives an empty item, which the callers leave out of a snapshot.
    if (data == nullptr)
        return item;
    for (const QString& format : data->formats()) {
        if (QtClipboard::isBookkeepingFormat(format))
            continue;
        const QByteArray bytes = data->data(format);
        // Empty formats are skipped, so an item can end up empty even when formats were listed.
        if (!bytes.isEmpty())
            item.append({format, bytes});
    }
    return item;
}

void put(const Clipboard::Snapshot::Item& item, QClipboard::Mode mode)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // An empty item clears that clipboard mode instead of setting empty content.
    if (item.isEmpty()) {
        clipboard->clear(mode);
        return;
    }
    // setMimeData() gives the clipboard ownership of data.
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : item)
        data->setData(format, bytes);
    clipboard->setMimeData(data, mode);
}

QMimeData* transientText(const QString& text, std::shared_ptr<ReadCountingMimeData::Reads> reads)
{
    auto* data = new ReadCountingMimeData(std::move(reads));
    data->setText(text);
    data->setData(QLatin1String(passwordManagerHint), QByteArrayLiteral("secret"));
    return data;
}

} // namespace

bool QtClipboard::isBookkeepingFormat(const QString& format)
{
    static const QStringList formats = {
        QStringLiteral("TARGETS"),
        QStringLiteral("TIMESTAMP"),
        QStringLiteral("MULTIPLE"),
        QStringLiteral("SAVE_TARGETS"),
        QStringLiteral("DELETE"),
        QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("INSERT_PROPERTY"),
        QStringLiteral("application/x-qt-image"),
    };
    return formats.contains(format);
}

QtClipboard::QtClipboard(Reader reader)
    : m_reader(std::move(reader))
{
}

Clipboard::Snapshot QtClipboard::snapshot() const
{
    // Reading our own content here must not count as a paste target taking it.
    const ReadCountingMimeData::OwnRead ownRead(*m_reads);
    Snapshot snapshot;
    if (Snapshot::Item item = itemOf(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard)); !item.isEmpty())
        snapshot.items.append(item);
    return snapshot;
}

QCoro::Task<Clipboard::Snapshot> QtClipboard::takeSnapshot()
{
    // What we put there ourselves is at hand; asking the server for it would only wait on us.
    if (!m_reader || QGuiApplication::clipboard()->ownsClipboard())
        co_return snapshot();
    Snapshot snapshot;
    // The reader runs on a thread-pool thread, and the coroutine resumes when it finishes; an
    // empty item gives a snapshot with no items.
    if (Snapshot::Item item = co_await QtConcurrent::run(m_reader); !item.isEmpty())
        snapshot.items.append(item);
    co_return snapshot;
}

void QtClipboard::setText(const QString& text, Purpose purpose)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Only paste text carries the password-manager hint; both kinds share m_reads and so count
    // reads.
    if (purpose == Purpose::paste) {
        clipboard->setMimeData(transientText(text, m_reads), QClipboard::Clipboard);
    } else {
        auto* data = new ReadCountingMimeData(m_reads);
        data->setText(text);
        clipboard->setMimeData(data, QClipboard::Clipboard);
    }
}

void QtClipboard::restore(const Snapshot& snapshot)
{
    // Qt keeps one item per clipboard; a snapshot taken here never holds more.
    put(snapshot.items.isEmpty() ? Snapshot::Item {} : snapshot.items.first(), QClipboard::Clipboard);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Taking PRIMARY back when we never touched it would clear the user's highlighted text.
    if (m_selectionBefore && clipboard->supportsSelection() && clipboard->ownsSelection())
        put(*m_selectionBefore, QClipboard::Selection);
    // Reset on every restore(), so the next setSelectionText() saves PRIMARY afresh.
    m_selectionBefore.reset();
}

void QtClipboard::clear()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

QString QtClipboard::text() const
{
    const ReadCountingMimeData::OwnRead ownRead(*m_reads);
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

bool QtClipboard::supportsSelection() const
{
    return QGuiApplication::clipboard()->supportsSelection();
}

void QtClipboard::setSelectionText(const QString& text)
{
    if (!supportsSelection())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Saved only on the first call after a restore, so repeated calls keep the user's selection
    // instead of our own text.
    if (!m_selectionBefore) {
        const ReadCountingMimeData::OwnRead ownRead(*m_reads);
        m_selectionBefore = itemOf(clipboard->mimeData(QClipboard::Selection));
    }
    clipboard->setMimeData(transientText(text, m_reads), QClipboard::Selection);
}

std::optional<int> QtClipboard::timesOurContentWasRead() const
{
    // Every piece of content set here shares m_reads, so this is the total of outside reads since
    // construction.
    return m_reads->count.load();
}
