/*
 * Wraps one xcb connection: opening it, turning its events into Qt signals, and answering blocking
 * queries about keyboard mapping, held modifiers, windows and the processes behind them. Events
 * are drained when the socket becomes readable and again before the event loop sleeps.
 * MappingNotify is consumed here to refresh the key-symbol table that keycodes uses; other events
 * go out as eventReceived. A query that gets no reply gives an empty result rather than an error.
 */
#include "app/platform/x11/X11Connection.h"

#include "app/platform/x11/XcbReply.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <X11/keysym.h>
#include <xcb/res.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>

std::shared_ptr<X11Connection> X11Connection::open()
{
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    // Given no name, xcb_connect reads DISPLAY and reports its preferred screen; a connection in
    // an error state still has to be disconnected to be freed.
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        if (connection != nullptr)
            xcb_disconnect(connection);
        return nullptr;
    }
    return std::shared_ptr<X11Connection>(new X11Connection(connection, screen));
}

X11Connection::X11Connection(xcb_connection_t* connection, int screen)
    : m_connection(connection)
    , m_atoms(connection)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Steps to the screen xcb_connect named; that screen's root is where activeWindow reads, where
    // focus walks stop and where activation messages go.
    for (int i = 0; i < screen && it.rem > 0; ++i)
        xcb_screen_next(&it);
    m_root = it.data->root;
    m_keySymbols = xcb_key_symbols_alloc(m_connection);
    xcb_prefetch_extension_data(m_connection, &xcb_test_id);
    xcb_prefetch_extension_data(m_connection, &xcb_res_id);

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { drain(true); });
    // A reply read by a request may have pulled events into xcb's queue without the socket
    // becoming readable again.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { drain(false); });
}

X11Connection::~X11Connection()
{
    xcb_key_symbols_free(m_keySymbols);
    xcb_disconnect(m_connection);
}

void X11Connection::drain(bool readSocket)
{
    // A broken connection yields no more events, so the notifier is switched off and activated
    // stops calling here.
    if (xcb_connection_has_error(m_connection) != 0) {
        m_notifier->setEnabled(false);
        return;
    }
    // xcb_poll_for_event may read the socket, whereas xcb_poll_for_queued_event only empties what
    // xcb already holds, so the aboutToBlock path does no reading.
    while (xcb_generic_event_t* event
        = readSocket ? xcb_poll_for_event(m_connection) : xcb_poll_for_queued_event(m_connection)) {
        const auto owned = xcbReply(event);
        // The top bit marks an event sent through SendEvent; masking it lets such a MappingNotify
        // count too.
        if ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY) {
            auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
            xcb_refresh_keyboard_mapping(m_keySymbols, mapping);
            if (mapping->request != XCB_MAPPING_POINTER)
                emit keyboardMappingChanged();
            continue;
        }
        emit eventReceived(event);
    }
}

xcb_atom_t X11Connection::atom(const char* name)
{
    return m_atoms.atom(QByteArray(name));
}

bool X11Connection::hasXTest() const
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection, &xcb_test_id);
    return extension != nullptr && extension->present != 0;
}

void X11Connection::flush()
{
    xcb_flush(m_connection);
}

// xcb_key_symbols_get_keycode gives a list ending in XCB_NO_SYMBOL, or null for a keysym on no
// key, which leaves the vector empty; one keysym may sit on several keys.
std::vector<xcb_keycode_t> X11Connection::keycodes(xcb_keysym_t keysym)
{
    std::vector<xcb_keycode_t> result;
    const auto codes = xcbReply(xcb_key_symbols_get_keycode(m_keySymbols, keysym));
    for (xcb_keycode_t* code = codes.get(); code != nullptr && *code != XCB_NO_SYMBOL; ++code)
        result.push_back(*code);
    return result;
}

std::vector<std::vector<xcb_keycode_t>> X11Connection::modifierMapping()
{
    // Eight rows, for Shift, Lock, Control and Mod1 to Mod5, present even when the reply fails so
    // callers can index them; unused slots hold 0 and are skipped.
    std::vector<std::vector<xcb_keycode_t>> rows(8);
    const auto answer
        = xcbReply(xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!answer)
        return rows;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(answer.get());
    const int perRow = answer->keycodes_per_modifier;
    for (int row = 0; row < 8; ++row)
        for (int i = 0; i < perRow; ++i)
            if (const xcb_keycode_t code = codes[row * perRow + i]; code != 0)
                rows[row].push_back(code);
    return rows;
}

// The first modifier row holding any keycode of the keysym gives the mask: if Num_Lock sits in row
// 4 (Mod2), the mask is 1 << 4 = 0x10. A keysym on no row gives 0.
uint16_t X11Connection::modifierMask(xcb_keysym_t keysym)
{
    const std::vector<xcb_keycode_t> wanted = keycodes(keysym);
    const auto rows = modifierMapping();
    for (int row = 0; row < 8; ++row)
        for (xcb_keycode_t code : rows[row])
            if (std::find(wanted.begin(), wanted.end(), code) != wanted.end())
                return static_cast<uint16_t>(1u << row);
    return 0;
}

std::vector<xcb_keycode_t> X11Connection::heldModifierKeycodes()
{
    // Leaves out the Lock row and whatever rows Num Lock and Scroll Lock sit on, so the result
    // lists the keycodes of the remaining modifier rows.
    const uint16_t locks = XCB_MOD_MASK_LOCK | modifierMask(XK_Num_Lock) | modifierMask(XK_Scroll_Lock);
    const auto rows = modifierMapping();
    std::vector<xcb_keycode_t> result;
    for (int row = 0; row < 8; ++row)
        if (!(locks & (1u << row)))
            result.insert(result.end(), rows[row].begin(), rows[row].end());
    return result;
}

bool X11Connection::anyKeyDown(const std::vector<xcb_keycode_t>& codes)
{
    // QueryKeymap answers 32 bytes, one bit per keycode: keycode 50 is bit 2 of byte 6. A failed
    // reply counts as no key down.
    const auto answer = xcbReply(xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr));
    if (!answer)
        return false;
    for (xcb_keycode_t code : codes)
        if (answer->keys[code / 8] & (1u << (code % 8)))
            return true;
    return false;
}

QByteArray X11Connection::property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    if (window == XCB_NONE || property == XCB_ATOM_NONE)
        return {};
    const auto answer = xcbReply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 4096), nullptr));
    // Type NONE means the window has no such property; one of another type returns no bytes, so
    // the result is empty either way.
    if (!answer || answer->type == XCB_ATOM_NONE)
        return {};
    return QByteArray(
        static_cast<const char*>(xcb_get_property_value(answer.get())), xcb_get_property_value_length(answer.get()));
}

xcb_window_t X11Connection::activeWindow()
{
    const QByteArray value = property(m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // The property holds one 32-bit window id in the client's byte order; fewer than 4 bytes means
    // it is unset.
    if (value.size() < 4)
        return XCB_NONE;
    return *reinterpret_cast<const uint32_t*>(value.constData());
}

bool X11Connection::windowExists(xcb_window_t window)
{
    if (window == XCB_NONE)
        return false;
    xcb_generic_error_t* error = nullptr;
    const auto answer = xcbReply(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), &error));
    const auto ownedError = xcbReply(error);
    return answer != nullptr;
}

bool X11Connection::focusIsWithin(xcb_window_t window)
{
    const auto focus = xcbReply(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    // PointerRoot sends keys to whatever is under the pointer: nothing we can vouch for.
    if (!focus || window == XCB_NONE || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return false;
    // Lists a window and its parents up to, but not including, the root, stopping after 64 windows
    // so a broken tree cannot loop forever.
    const auto ancestors = [this](xcb_window_t from) {
        std::vector<xcb_window_t> chain;
        for (xcb_window_t current = from; current != XCB_NONE && current != m_root && chain.size() < 64;) {
            chain.push_back(current);
            const auto tree
                = xcbReply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr));
            current = tree ? tree->parent : XCB_NONE;
        }
        return chain;
    };
    const std::vector<xcb_window_t> aboveFocus = ancestors(focus->focus);
    // Matches when window is the focus or one of its ancestors; the second walk matches when the
    // focus is an ancestor of window. Focus on the root never matches.
    if (std::find(aboveFocus.begin(), aboveFocus.end(), window) != aboveFocus.end())
        return true;
    const std::vector<xcb_window_t> aboveWindow = ancestors(window);
    return std::find(aboveWindow.begin(), aboveWindow.end(), focus->focus) != aboveWindow.end();
}

std::pair<QString, QString> X11Connection::windowClass(xcb_window_t window)
{
    const QByteArray value = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    // WM_CLASS holds two NUL-terminated strings, instance then class: "xterm\0XTerm\0" gives
    // {"xterm", "XTerm"}, and a missing part becomes a null string.
    const QList<QByteArray> parts = value.split('\0');
    return {parts.value(0).isEmpty() ? QString() : QString::fromLocal8Bit(parts.value(0)),
        parts.value(1).isEmpty() ? QString() : QString::fromLocal8Bit(parts.value(1))};
}

std::optional<RunningApplication> X11Connection::applicationOf(xcb_window_t window)
{
    if (window == XCB_NONE || !windowExists(window))
        return std::nullopt;
    RunningApplication application;
    application.windowIdentifier = window;
    const QByteArray pid = property(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    // _NET_WM_PID comes from the client and may be absent; the X-Resource lookup asks the server
    // instead and gives 0 when it cannot tell.
    if (pid.size() >= 4)
        application.processIdentifier = *reinterpret_cast<const uint32_t*>(pid.constData());
    else
        application.processIdentifier = processOfCreator(window);
    const auto [instance, className] = windowClass(window);
    if (!className.isEmpty())
        application.bundleIdentifier = className;
    QByteArray name = property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
    application.localizedName
        = name.isEmpty() ? QString::fromLocal8Bit(property(window, XCB_ATOM_WM_NAME)) : QString::fromUtf8(name);
    return application;
}

qint64 X11Connection::processOfCreator(xcb_window_t window)
{
    if (!m_hasClientIds) {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection, &xcb_res_id);
        bool usable = false;
        if (extension != nullptr && extension->present != 0) {
            // Client ids arrived with version 1.2.
            const auto version = xcbReply(
                xcb_res_query_version_reply(m_connection, xcb_res_query_version(m_connection, 1, 2), nullptr));
            usable
                = version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
        }
        m_hasClientIds = usable;
    }
    if (!*m_hasClientIds)
        return 0;
    // Asks for the process id of the local client that created window; a remote client has none,
    // and the result is then 0.
    xcb_res_client_id_spec_t query {window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    const auto answer = xcbReply(
        xcb_res_query_client_ids_reply(m_connection, xcb_res_query_client_ids(m_connection, 1, &query), nullptr));
    if (!answer)
        return 0;
    for (auto it = xcb_res_query_client_ids_ids_iterator(answer.get()); it.rem > 0; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0
            && xcb_res_client_id_value_value_length(it.data) > 0)
            return *xcb_res_client_id_value_value(it.data);
    }
    return 0;
}

void X11Connection::requestActivation(xcb_window_t window)
{
    // An EWMH _NET_ACTIVE_WINDOW request, sent to the root with the substructure masks so the
    // window manager receives it; the timestamp is CurrentTime, and no currently active window is
    // named.
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // source: pager
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = XCB_NONE;
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_flush(m_connection);
}
