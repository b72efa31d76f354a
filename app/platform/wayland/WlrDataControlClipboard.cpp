/*
 * Provides the clipboard over the wlroots data-control protocol on the shared Wayland connection.
 * The device listener tracks which offer is the current selection and which is the primary
 * selection, and collects each offer's MIME types in m_offers as they arrive. Setting text creates
 * a Source that offers every format of an item and answers each send request by writing the bytes
 * on a pool thread. A snapshot of another program's clipboard opens one pipe per format and reads
 * them all on a pool thread, within time and size limits. Restoring puts a snapshot back, or
 * clears the clipboard, only while our own source still holds it.
 */
#include "app/platform/wayland/WlrDataControlClipboard.h"

#include "app/platform/QtClipboard.h"
#include "app/platform/wayland/WaylandConnection.h"

#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <wayland-client.h>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// Clipboard managers (Klipper, CopyQ, cliphist with its filter) leave such content out of their
// history, as with QtClipboard.
constexpr char passwordManagerHint[] = "x-kde-passwordManagerHint";
// How long a reader may take to empty the pipe before we stop serving it.
constexpr int writeStallMs = 2000;

const QString utf8Text = QStringLiteral("text/plain;charset=utf-8");

// Offers the same UTF-8 bytes under five names. Only a paste adds the password-manager hint; other
// purposes leave it out.
Clipboard::Snapshot::Item textItem(const QString& text, Clipboard::Purpose purpose)
{
    const QByteArray bytes = text.toUtf8();
    Clipboard::Snapshot::Item item;
    // What Wayland and X11 programs (through XWayland) ask for when they want text.
    for (const char* format : {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "STRING", "TEXT"})
        item.append({QString::fromLatin1(format), bytes});
    if (purpose == Clipboard::Purpose::paste)
        item.append({QString::fromLatin1(passwordManagerHint), QByteArrayLiteral("secret")});
    return item;
}

// On a pool thread: a reader that went away must not end the program with SIGPIPE.
void writeAll(int fd, const QByteArray& bytes)
{
    // SIGPIPE is blocked on this pool thread only, so writing to a closed pipe fails with EPIPE
    // and ends the loop.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    // Non-blocking, so a reader that stops reading cannot hold the thread forever. A full pipe
    // returns EAGAIN and is waited on for at most writeStallMs.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        pollfd ready {fd, POLLOUT, 0};
        if (n < 0 && errno == EAGAIN && poll(&ready, 1, writeStallMs) > 0 && (ready.revents & POLLOUT) != 0)
            continue;
        // Anything else gives up and leaves the reader with a short transfer: EPIPE, a stall
        // longer than 2000 ms, or a write of zero bytes.
        break;
    }
    // Closing is what signals end of data to the reader.
    close(fd);
    // A SIGPIPE left pending on this thread is taken off, so it cannot fire once unblocked.
    const timespec now {0, 0};
    // A zero timeout checks without waiting; each pending SIGPIPE is taken off until none remain.
    while (sigtimedwait(&pipeSignal, nullptr, &now) > 0) { }
}

// A format requested from the owner, with the read end of the pipe the owner writes into; readAll
// closes the fd.
struct PendingFormat {
    QString format;
    int fd;
};

// On a pool thread. Formats the owner does not finish handing over in time, or that are too
// large, are left out.
Clipboard::Snapshot::Item readAll(const std::vector<PendingFormat>& pending, WlrDataControlClipboard::Limits limits)
{
    Clipboard::Snapshot::Item item;
    // One deadline covers all formats together, so a slow owner costs at most allFormats in total,
    // not per format.
    const QDeadlineTimer deadline(limits.allFormats);
    for (const PendingFormat& format : pending) {
        QByteArray bytes;
        bool complete = false;
        bool usable = true;
        char buffer[65536];
        while (usable && !complete) {
            pollfd ready {format.fd, POLLIN, 0};
            const int remaining = static_cast<int>(deadline.remainingTime());
            const int polled = poll(&ready, 1, remaining);
            if (polled < 0 && errno == EINTR)
                continue;
            // Timed out, or the descriptor failed: the format is left out.
            if (polled <= 0)
                break;
            const ssize_t n = read(format.fd, buffer, sizeof buffer);
            if (n == 0)
                complete = true;
            else if (n < 0 && errno != EINTR && errno != EAGAIN)
                usable = false;
            else if (n > 0)
                bytes.append(buffer, n);
            // For example, with largestFormatBytes at 1000, a 1200-byte format fails this check
            // after its first read and is dropped, because only complete formats are kept.
            if (bytes.size() > limits.largestFormatBytes)
                usable = false;
        }
        close(format.fd);
        // Empty formats are left out as well as unfinished ones.
        if (complete && !bytes.isEmpty())
            item.append({format.format, bytes});
    }
    return item;
}

} // namespace

// One selection we own. The compositor asks it for a format whenever a program pastes.
class WlrDataControlClipboard::Source {
public:
    // Takes ownership of the source proxy, registers itself as the listener's data and offers
    // every format of the item. The proxy is destroyed together with this object.
    Source(WlrDataControlClipboard& owner, zwlr_data_control_source_v1* source, Snapshot::Item item, bool primary)
        : m_owner(owner)
        , m_source(source)
        , m_item(std::move(item))
        , m_primary(primary)
    {
        // A single static listener serves every Source; the data pointer tells them apart.
        static constexpr zwlr_data_control_source_v1_listener listener {
            [](void* data, zwlr_data_control_source_v1*, const char* mimeType, int32_t fd) {
                static_cast<Source*>(data)->send(QString::fromUtf8(mimeType), fd);
            },
            [](void* data, zwlr_data_control_source_v1*) { static_cast<Source*>(data)->cancelled(); },
        };
        zwlr_data_control_source_v1_add_listener(m_source, &listener, this);
        for (const auto& [format, bytes] : m_item)
            zwlr_data_control_source_v1_offer(m_source, format.toUtf8().constData());
    }
    ~Source() { zwlr_data_control_source_v1_destroy(m_source); }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    zwlr_data_control_source_v1* get() const { return m_source; }
    const Snapshot::Item& item() const { return m_item; }

private:
    void send(const QString& format, int fd)
    {
        // Every send request counts as a read of our content, even one for a format we do not
        // hold.
        ++m_owner.m_reads;
        for (const auto& [offered, bytes] : m_item) {
            if (offered == format) {
                // The bytes are captured by value, so the write does not depend on this Source
                // outliving it.
                QThreadPool::globalInstance()->start([fd, bytes = bytes] { writeAll(fd, bytes); });
                return;
            }
        }
        // An unknown format gets a pipe that is closed at once, which the reader sees as empty.
        close(fd);
    }

    // Another program took the selection; this object ends here.
    void cancelled()
    {
        // Resets the slot only when it still holds this object. The reset destroys this Source, so
        // nothing after it may touch members.
        auto& slot = m_primary ? m_owner.m_primarySource : m_owner.m_source;
        if (slot.get() == this)
            slot.reset();
    }

    WlrDataControlClipboard& m_owner;
    zwlr_data_control_source_v1* m_source;
    Snapshot::Item m_item;
    bool m_primary;
};

// Returns null without a data-control manager or a seat. Otherwise it asks for a data device on
// that seat and hands it to the new object.
std::unique_ptr<WlrDataControlClipboard> WlrDataControlClipboard::create(
    std::shared_ptr<WaylandConnection> connection, Limits limits)
{
    if (connection->dataControlManager() == nullptr || connection->seat() == nullptr)
        return nullptr;
    zwlr_data_control_device_v1* device
        = zwlr_data_control_manager_v1_get_data_device(connection->dataControlManager(), connection->seat());
    return std::unique_ptr<WlrDataControlClipboard>(new WlrDataControlClipboard(std::move(connection), device, limits));
}

std::unique_ptr<WlrDataControlClipboard> WlrDataControlClipboard::create(std::shared_ptr<WaylandConnection> connection)
{
    return create(std::move(connection), Limits {});
}

WlrDataControlClipboard::WlrDataControlClipboard(
    std::shared_ptr<WaylandConnection> connection, zwlr_data_control_device_v1* device, Limits limits)
    : m_connection(std::move(connection))
    , m_device(device)
    , m_limits(limits)
{
    // The entries follow the protocol's event order: data_offer, selection, finished,
    // primary_selection.
    static constexpr zwlr_data_control_device_v1_listener listener {
        // data_offer
        [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
            static_cast<WlrDataControlClipboard*>(data)->offerAnnounced(offer);
        },
        // selection
        [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
            static_cast<WlrDataControlClipboard*>(data)->selectionChanged(offer, false);
        },
        // finished: the seat is gone; what we own goes with it.
        [](void* data, zwlr_data_control_device_v1*) {
            auto* self = static_cast<WlrDataControlClipboard*>(data);
            self->m_source.reset();
            self->m_primarySource.reset();
            zwlr_data_control_device_v1_destroy(self->m_device);
            self->m_device = nullptr;
        },
        // primary_selection
        [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
            static_cast<WlrDataControlClipboard*>(data)->selectionChanged(offer, true);
        },
    };
    zwlr_data_control_device_v1_add_listener(m_device, &listener, this);
    // Sends the get_data_device request so the compositor starts reporting the current selections.
    m_connection->flush();
}

// The sources go first, so their destroy requests precede the device's. Every offer still in
// m_offers is destroyed, because the map is what keeps them.
WlrDataControlClipboard::~WlrDataControlClipboard()
{
    m_source.reset();
    m_primarySource.reset();
    for (auto it = m_offers.cbegin(); it != m_offers.cend(); ++it)
        zwlr_data_control_offer_v1_destroy(it.key());
    if (m_device != nullptr)
        zwlr_data_control_device_v1_destroy(m_device);
    m_connection->flush();
}

// The offer's MIME types arrive through this listener after the offer is announced and are
// appended to its entry in m_offers.
void WlrDataControlClipboard::offerAnnounced(zwlr_data_control_offer_v1* offer)
{
    static constexpr zwlr_data_control_offer_v1_listener listener {
        [](void* data, zwlr_data_control_offer_v1* offer, const char* mimeType) {
            auto* self = static_cast<WlrDataControlClipboard*>(data);
            // A type for an offer no longer in the map is ignored.
            if (auto it = self->m_offers.find(offer); it != self->m_offers.end())
                it->append(QString::fromUtf8(mimeType));
        },
    };
    m_offers.insert(offer, {});
    zwlr_data_control_offer_v1_add_listener(offer, &listener, this);
}

// One offer can be both the clipboard and the primary selection, so the previous one is destroyed
// only when neither slot still points at it. For example, with both slots at offer A, a new
// primary B leaves A alive as the clipboard. A null offer means the selection is empty.
void WlrDataControlClipboard::selectionChanged(zwlr_data_control_offer_v1* offer, bool primary)
{
    zwlr_data_control_offer_v1*& current = primary ? m_primary : m_selection;
    zwlr_data_control_offer_v1* previous = current;
    current = offer;
    if (previous != nullptr && previous != m_selection && previous != m_primary)
        dropOffer(previous);
}

void WlrDataControlClipboard::dropOffer(zwlr_data_control_offer_v1* offer)
{
    m_offers.remove(offer);
    zwlr_data_control_offer_v1_destroy(offer);
}

QStringList WlrDataControlClipboard::formats() const
{
    return m_selection != nullptr ? m_offers.value(m_selection) : QStringList();
}

void WlrDataControlClipboard::own(Snapshot::Item item, bool primary)
{
    // Once the device has finished there is none to set a selection on, and the call does nothing.
    if (m_device == nullptr)
        return;
    auto source = std::make_unique<Source>(*this,
        zwlr_data_control_manager_v1_create_data_source(m_connection->dataControlManager()), std::move(item), primary);
    if (primary)
        zwlr_data_control_device_v1_set_primary_selection(m_device, source->get());
    else
        zwlr_data_control_device_v1_set_selection(m_device, source->get());
    // The one this replaces is cancelled by the compositor too; dropping it now is the same.
    (primary ? m_primarySource : m_source) = std::move(source);
    m_connection->flush();
}

// Only our own content can be returned without asking the compositor.
Clipboard::Snapshot WlrDataControlClipboard::snapshot() const
{
    Snapshot snapshot;
    if (m_source && !m_source->item().isEmpty())
        snapshot.items.append(m_source->item());
    return snapshot;
}

QCoro::Task<Clipboard::Snapshot> WlrDataControlClipboard::takeSnapshot()
{
    // While we own the clipboard, our stored item answers directly. Without a selection or a
    // device, the result is an empty snapshot.
    if (m_source || m_selection == nullptr || m_device == nullptr)
        co_return snapshot();
    std::vector<PendingFormat> pending;
    for (const QString& format : m_offers.value(m_selection)) {
        if (QtClipboard::isBookkeepingFormat(format))
            continue;
        int fds[2];
        // If a pipe cannot be made, the remaining formats are skipped; those already requested are
        // still read.
        if (pipe2(fds, O_CLOEXEC) != 0)
            break;
        zwlr_data_control_offer_v1_receive(m_selection, format.toUtf8().constData(), fds[1]);
        // Our copy of the write end is closed, so the reader sees end of file once the owner
        // closes its own.
        close(fds[1]);
        pending.push_back({format, fds[0]});
    }
    // Every request is out before the owner is waited on; the offer itself may go meanwhile.
    m_connection->flush();
    Snapshot snapshot;
    // Named, not a temporary of the co_await: GCC 12 destroys a capturing lambda there twice.
    QFuture<Snapshot::Item> reading = QtConcurrent::run(readAll, std::move(pending), m_limits);
    // The reading happens on a pool thread, so the event loop keeps dispatching while the owner
    // writes.
    Snapshot::Item item = co_await reading;
    if (!item.isEmpty())
        snapshot.items.append(std::move(item));
    co_return snapshot;
}

void WlrDataControlClipboard::setText(const QString& text, Purpose purpose)
{
    own(textItem(text, purpose), false);
}

std::optional<int> WlrDataControlClipboard::timesOurContentWasRead() const
{
    // Always a value here, because this clipboard counts send requests.
    return m_reads;
}

void WlrDataControlClipboard::restore(const Snapshot& snapshot)
{
    // The transcript in PRIMARY (for Shift+Insert) is not left behind either way.
    if (m_primarySource && m_device != nullptr) {
        zwlr_data_control_device_v1_set_primary_selection(m_device, nullptr);
        m_primarySource.reset();
    }
    // Only while our transcript still holds the clipboard; if another program has taken it since,
    // its content is left alone.
    if (!m_source)
        return;
    // An empty snapshot clears the clipboard instead of offering an item with no formats.
    if (snapshot.items.isEmpty() || snapshot.items.first().isEmpty())
        clear();
    else
        own(snapshot.items.first(), false);
    m_connection->flush();
}

void WlrDataControlClipboard::clear()
{
    if (m_device == nullptr)
        return;
    zwlr_data_control_device_v1_set_selection(m_device, nullptr);
    m_source.reset();
    m_connection->flush();
}

QString WlrDataControlClipboard::text() const
{
    // Only text we set ourselves is known here; another program's clipboard is not read.
    if (!m_source)
        return {};
    for (const auto& [format, bytes] : m_source->item())
        if (format == utf8Text || format == QLatin1String("text/plain"))
            return QString::fromUtf8(bytes);
    return {};
}

bool WlrDataControlClipboard::supportsSelection() const
{
    // Compares the bound version with the version that introduced set_primary_selection.
    return m_connection->dataControlVersion() >= ZWLR_DATA_CONTROL_DEVICE_V1_SET_PRIMARY_SELECTION_SINCE_VERSION;
}

void WlrDataControlClipboard::setSelectionText(const QString& text)
{
    if (supportsSelection())
        own(textItem(text, Purpose::paste), true);
}
