#pragma once

#include <QMimeData>

#include <atomic>
#include <memory>

// Clipboard content that counts how often other programs ask for it. Qt asks the content for a
// format each time another program requests it, so the count shows whether a paste target has
// taken it.
class ReadCountingMimeData : public QMimeData {
public:
    struct Reads {
        std::atomic_int count {0};
        // Reads this program makes itself while above zero, which are not counted.
        std::atomic_int ownReadDepth {0};
    };

    // Holds ownReadDepth up for its lifetime.
    class OwnRead {
    public:
        explicit OwnRead(Reads& reads);
        ~OwnRead();
        OwnRead(const OwnRead&) = delete;
        OwnRead& operator=(const OwnRead&) = delete;

    private:
        Reads& m_reads;
    };

    explicit ReadCountingMimeData(std::shared_ptr<Reads> reads);

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::shared_ptr<Reads> m_reads;
};
