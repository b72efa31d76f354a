/*
 * Copies the formats an X selection owner offers into one clipboard item, over an X connection and
 * a 1×1 input-only window made just for this read. read builds a Reader, checks that the selection
 * has an owner, fetches the TARGETS list and converts each kept target in turn. convert asks the
 * owner to write the target into the window's own property, waits for the matching
 * SelectionNotify, and reads the value either whole or, when the owner answers with INCR, piece by
 * piece as PropertyNotify events announce each one. Every wait polls the connection's socket
 * against a deadline from Limits, so a silent owner costs a bounded time per format.
 */
#include "app/platform/x11/X11SelectionReader.h"

#include "app/platform/QtClipboard.h"
#include "app/platform/x11/XcbReply.h"

#include <QDeadlineTimer>

#include <algorithm>

#include <poll.h>
#include <xcb/xcb.h>

#include <optional>
#include <vector>

namespace X11SelectionReader {

namespace {

// Holds the connection, the window and the atoms for a single read; its destructor disconnects,
// and the server then frees the window with the rest of the client's resources.
class Reader {
public:
    Reader(const QByteArray& selection, Limits limits)
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_limits(limits)
    {
        // On a failed connection nothing else is made and m_selection stays XCB_NONE, so usable()
        // reports false and read returns an empty item.
        if (xcb_connection_has_error(m_connection) != 0)
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        // PropertyChange on the window is what delivers the PropertyNotify events that
        // incremental() waits for between pieces.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        m_selection = atom(selection);
        m_property = atom("MERAVOX_SNAPSHOT");
        m_incr = atom("INCR");
    }
    ~Reader() { xcb_disconnect(m_connection); }

    bool usable() const { return xcb_connection_has_error(m_connection) == 0 && m_selection != XCB_NONE; }

    bool hasOwner()
    {
        // A missing reply counts the same as no owner.
        const auto owner = xcbReply(
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
        return owner && owner->owner != XCB_NONE;
    }

    std::vector<xcb_atom_t> targets()
    {
        // The TARGETS answer is an array of 32-bit atoms, so the count is the byte length over the
        // atom size: 12 bytes give 3 targets. A refused or failed conversion gives an empty list.
        const auto bytes = convert(atom("TARGETS"));
        std::vector<xcb_atom_t> result;
        if (!bytes)
            return result;
        const auto* atoms = reinterpret_cast<const xcb_atom_t*>(bytes->constData());
        result.assign(atoms, atoms + bytes->size() / qsizetype(sizeof(xcb_atom_t)));
        return result;
    }

    QByteArray name(xcb_atom_t atom)
    {
        const auto reply
            = xcbReply(xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr));
        // Without a reply the name is empty, and read skips such targets.
        if (!reply)
            return {};
        return QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
    }

    // The target's data; nothing when the owner refuses, is too slow, or it is too large.
    std::optional<QByteArray> convert(xcb_atom_t target)
    {
        // This deadline bounds only the wait for SelectionNotify; an INCR transfer gets its own
        // timers in incremental().
        const QDeadlineTimer deadline(m_limits.perFormat);
        // Clearing the property first keeps a value left over from an earlier conversion from
        // being read as this answer.
        xcb_delete_property(m_connection, m_window, m_property);
        xcb_convert_selection(m_connection, m_window, m_selection, target, m_property, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        const auto notify = waitFor(deadline, [&](const xcb_generic_event_t* event) {
            // The mask drops the bit the server sets on events that another client sent, and
            // owners deliver SelectionNotify that way.
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
            // Matching requestor, selection and target passes over notices of other requests,
            // which waitFor frees.
            return n->requestor == m_window && n->selection == m_selection && n->target == target;
        });
        // A property of XCB_NONE in the notice is the owner's refusal.
        if (!notify || reinterpret_cast<const xcb_selection_notify_event_t*>(notify->get())->property == XCB_NONE)
            return std::nullopt;

        // Reading one 32-bit unit without deleting gives the type and, in bytes_after, how many
        // bytes remain, so the size is known before the value is fetched.
        const auto head = property(false, 1);
        if (!head)
            return std::nullopt;
        if (head->type == m_incr) {
            // Sent in pieces; the value is a lower bound of the size.
            const auto* bound = static_cast<const uint32_t*>(xcb_get_property_value(head.get()));
            // The length is checked so that a value under 4 bytes is not read as a bound; without
            // one the transfer still starts and incremental() caps the total.
            if (xcb_get_property_value_length(head.get()) >= 4 && qint64(*bound) > m_limits.largestFormatBytes)
                return std::nullopt;
            return incremental();
        }
        // A 10-byte value read with one unit returns 4 bytes and bytes_after 6, so size is 10; (10
        // + 3) / 4 then asks for 3 units, 12 bytes, enough for all of it.
        const qint64 size = qint64(xcb_get_property_value_length(head.get())) + head->bytes_after;
        if (size > m_limits.largestFormatBytes)
            return std::nullopt;
        // Read with delete set, so the property is gone once its value is taken.
        const auto whole = property(true, uint32_t((size + 3) / 4));
        if (!whole)
            return std::nullopt;
        return QByteArray(
            static_cast<const char*>(xcb_get_property_value(whole.get())), xcb_get_property_value_length(whole.get()));
    }

private:
    // Asked of the server on every call, with only_if_exists 0 so an unknown name is created;
    // XCB_NONE when no reply comes.
    xcb_atom_t atom(const QByteArray& name)
    {
        const auto reply = xcbReply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_NONE);
    }

    // longs counts 32-bit units; with remove set, the server deletes the property as part of the
    // same read.
    XcbReply<xcb_get_property_reply_t> property(bool remove, uint32_t longs)
    {
        auto reply = xcbReply(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, remove ? 1 : 0, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs),
            nullptr));
        if (remove)
            xcb_flush(m_connection);
        return reply;
    }

    // After each deletion the owner writes the next piece; a zero-length piece ends the transfer.
    std::optional<QByteArray> incremental()
    {
        const QDeadlineTimer whole(m_limits.wholeFormat);
        QByteArray data;
        // Deleting the property asks for the first piece, and every deletion for the next.
        xcb_delete_property(m_connection, m_window, m_property);
        xcb_flush(m_connection);
        for (;;) {
            // Each piece gets perFormat, cut to whatever remains of the whole-format deadline:
            // with limits of 1 s and 10 s, a piece awaited 9.5 s into the transfer gets only 0.5
            // s.
            QDeadlineTimer deadline(m_limits.perFormat);
            if (whole.deadline() < deadline.deadline())
                deadline = whole;
            const auto next = waitFor(deadline, [&](const xcb_generic_event_t* event) {
                if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                // Only NEW_VALUE counts, since the deletions made here also raise PropertyNotify,
                // with the Delete state.
                return n->window == m_window && n->atom == m_property && n->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!next)
                return std::nullopt;
            // Deleting while reading both takes this piece and asks for the next; a single piece
            // may be as large as the byte cap.
            const auto piece = property(true, uint32_t((m_limits.largestFormatBytes + 3) / 4));
            if (!piece)
                return std::nullopt;
            const int length = xcb_get_property_value_length(piece.get());
            if (length == 0)
                return data;
            data.append(static_cast<const char*>(xcb_get_property_value(piece.get())), length);
            // Checked after each append, so a transfer that grows past the cap is dropped whole
            // rather than kept cut short.
            if (data.size() > m_limits.largestFormatBytes)
                return std::nullopt;
        }
    }

    // Drains the queued events first, freeing each one that does not match, then sleeps on the
    // socket until data arrives or the deadline passes; gives back the matching event still owned,
    // or nothing on a connection error or timeout.
    template <typename Match>
    std::optional<XcbReply<xcb_generic_event_t>> waitFor(const QDeadlineTimer& deadline, Match matches)
    {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                auto owned = xcbReply(event);
                if (matches(event))
                    return owned;
            }
            if (xcb_connection_has_error(m_connection) != 0 || deadline.hasExpired())
                return std::nullopt;
            pollfd readable {xcb_get_file_descriptor(m_connection), POLLIN, 0};
            // At least 1 ms, so poll is never handed 0, which would return at once and spin, while
            // the deadline has not yet expired.
            poll(&readable, 1, int(std::max<qint64>(1, deadline.remainingTime())));
        }
    }

    xcb_connection_t* m_connection;
    Limits m_limits;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_selection = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    xcb_atom_t m_incr = XCB_NONE;
};

} // namespace

Clipboard::Snapshot::Item read(const QByteArray& selection, Limits limits)
{
    Reader reader(selection, limits);
    Clipboard::Snapshot::Item item;
    if (!reader.usable() || !reader.hasOwner())
        return item;
    // Set once text/plain is in the item, whether from a UTF-8 target or a raw text/plain one.
    bool hasText = false;
    // Holds STRING data, used only when no other text arrives.
    QByteArray latin1Text;
    for (xcb_atom_t target : reader.targets()) {
        const QByteArray name = reader.name(target);
        const bool utf8 = name == "UTF8_STRING" || name == "text/plain;charset=utf-8";
        // The other X string types and pixmaps are conversions of what is kept; names without
        // a slash are X's own, not formats QMimeData can offer again.
        if (name.isEmpty() || QtClipboard::isBookkeepingFormat(QString::fromLatin1(name))
            || (!utf8 && name != "STRING" && !name.contains('/')) || (utf8 && hasText))
            continue;
        const auto bytes = reader.convert(target);
        // Failed, oversized and empty conversions are left out of the item.
        if (!bytes || bytes->isEmpty())
            continue;
        if (name == "STRING") {
            latin1Text = *bytes;
        } else if (utf8) {
            hasText = true;
            item.append({QStringLiteral("text/plain"), *bytes});
        } else if (name != "text/plain" || !hasText) {
            hasText = hasText || name == "text/plain";
            item.append({QString::fromLatin1(name), *bytes});
        }
    }
    // STRING is Latin-1, so it is decoded and encoded again as UTF-8 before it becomes text/plain.
    if (!hasText && !latin1Text.isEmpty())
        item.append({QStringLiteral("text/plain"), QString::fromLatin1(latin1Text).toUtf8()});
    return item;
}

} // namespace X11SelectionReader
