#pragma once

#include "app/platform/Clipboard.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>

class WaylandConnection;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_offer_v1;
struct zwlr_data_control_source_v1;

// The Wayland clipboard through the wlroots data-control protocol, which, unlike a toolkit's
// data device, needs no focused window: the pill never takes the focus, and Qt's own clipboard
// may be XWayland's. Another program's formats are read on worker threads; what we put there
// ourselves is served from memory.
class WlrDataControlClipboard : public QObject, public Clipboard {
    Q_OBJECT

public:
    struct Limits {
        // Larger formats are left out of a snapshot: not worth holding for a paste.
        qint64 largestFormatBytes = qint64(32) << 20;
        // For the owner to hand every format over.
        std::chrono::milliseconds allFormats {2000};
    };

    // Null when the compositor offers no data control or no seat.
    static std::unique_ptr<WlrDataControlClipboard> create(
        std::shared_ptr<WaylandConnection> connection, Limits limits);
    static std::unique_ptr<WlrDataControlClipboard> create(std::shared_ptr<WaylandConnection> connection);
    ~WlrDataControlClipboard() override;

    // Without waiting on another program only our own content is at hand; takeSnapshot() reads
    // the rest.
    Snapshot snapshot() const override;
    QCoro::Task<Snapshot> takeSnapshot() override;
    void setText(const QString& text, Purpose purpose) override;
    // Only while the clipboard still holds what we put there: a copy the user made since wins.
    void restore(const Snapshot& snapshot) override;
    void clear() override;
    // Our own text, or empty while another program owns the clipboard.
    QString text() const override;
    bool supportsSelection() const override;
    void setSelectionText(const QString& text) override;
    std::optional<int> timesOurContentWasRead() const override;

    // The formats the clipboard's owner offers now.
    QStringList formats() const;

private:
    class Source;

    WlrDataControlClipboard(
        std::shared_ptr<WaylandConnection> connection, zwlr_data_control_device_v1* device, Limits limits);
    void own(Snapshot::Item item, bool primary);
    void offerAnnounced(zwlr_data_control_offer_v1* offer);
    void selectionChanged(zwlr_data_control_offer_v1* offer, bool primary);
    void dropOffer(zwlr_data_control_offer_v1* offer);

    std::shared_ptr<WaylandConnection> m_connection;
    zwlr_data_control_device_v1* m_device;
    Limits m_limits;
    // Every offer alive, with its formats.
    QHash<zwlr_data_control_offer_v1*, QStringList> m_offers;
    zwlr_data_control_offer_v1* m_selection = nullptr;
    zwlr_data_control_offer_v1* m_primary = nullptr;
    // What we own; reset when another program takes the selection.
    std::unique_ptr<Source> m_source;
    std::unique_ptr<Source> m_primarySource;
    // Formats other programs asked our sources for.
    int m_reads = 0;
};
