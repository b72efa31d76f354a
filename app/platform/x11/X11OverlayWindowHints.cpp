/*
 * Sets EWMH hints and SHAPE regions on a Qt window through Qt's own xcb connection, looking atoms
 * up through XcbAtomCache. prepareForMap belongs before the window is mapped: it writes
 * _NET_WM_STATE, _NET_WM_DESKTOP and WM_PROTOCOLS directly as properties, which EWMH has the
 * window manager read at map time. compositing asks whether the window's screen has a compositing
 * manager, and setShape narrows where the window takes input and, optionally, where it is drawn.
 */
#include "app/platform/x11/X11OverlayWindowHints.h"

#include "app/platform/x11/XcbReply.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <vector>

#include <xcb/shape.h>

namespace {

// Each QRect becomes one xcb rectangle in the protocol's 16-bit fields; an empty region gives an
// empty list.
std::vector<xcb_rectangle_t> rectangles(const QRegion& region)
{
    std::vector<xcb_rectangle_t> result;
    for (const QRect& r : region)
        result.push_back({int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
    return result;
}

} // namespace

// Null on other platforms or when the native interface has no connection; the connection stays
// Qt's and is only borrowed.
std::unique_ptr<X11OverlayWindowHints> X11OverlayWindowHints::create()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return nullptr;
    return std::unique_ptr<X11OverlayWindowHints>(new X11OverlayWindowHints(x11->connection()));
}

X11OverlayWindowHints::X11OverlayWindowHints(xcb_connection_t* connection)
    : m_connection(connection)
    , m_atoms(connection)
{
}

// Up to 1024 values are read. Anything but a 32-bit ATOM list, a missing property included, gives
// an empty list; the value length is in bytes, so dividing by 4 gives the atom count.
std::vector<xcb_atom_t> X11OverlayWindowHints::atomList(xcb_window_t window, xcb_atom_t property)
{
    const auto answer = xcbReply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!answer || answer->format != 32 || answer->type != XCB_ATOM_ATOM)
        return {};
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(answer.get()));
    return {values, values + xcb_get_property_value_length(answer.get()) / 4};
}

void X11OverlayWindowHints::setAtomList(xcb_window_t window, xcb_atom_t property, const std::vector<xcb_atom_t>& atoms)
{
    // Replace mode writes the whole list, so callers pass the merged result.
    xcb_change_property(
        m_connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()), atoms.data());
}

void X11OverlayWindowHints::prepareForMap(QWindow& window)
{
    const auto id = xcb_window_t(window.winId());

    const xcb_atom_t netWmState = m_atoms.atom("_NET_WM_STATE");
    // Existing states are kept and the four are added only when absent, so repeated calls add no
    // duplicates.
    std::vector<xcb_atom_t> states = atomList(id, netWmState);
    for (const char* name :
        {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_ABOVE"}) {
        const xcb_atom_t state = m_atoms.atom(name);
        if (std::find(states.begin(), states.end(), state) == states.end())
            states.push_back(state);
    }
    setAtomList(id, netWmState, states);

    // EWMH reserves 0xFFFFFFFF for a window shown on all desktops.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, m_atoms.atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32,
        1, &allDesktops);

    // Without WM_TAKE_FOCUS, and with Qt's "no input" hint, the window manager never gives the
    // window the focus.
    const xcb_atom_t protocols = m_atoms.atom("WM_PROTOCOLS");
    std::vector<xcb_atom_t> kept = atomList(id, protocols);
    // Other protocols stay; with no WM_PROTOCOLS property, an empty list is written.
    std::erase(kept, m_atoms.atom("WM_TAKE_FOCUS"));
    setAtomList(id, protocols, kept);
    xcb_flush(m_connection);
}

bool X11OverlayWindowHints::canShapeInput() const
{
    // The extension query's answer is cached by xcb, so later calls need no round trip.
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(m_connection, &xcb_shape_id);
    return shape != nullptr && shape->present;
}

bool X11OverlayWindowHints::compositing(QWindow& window)
{
    const auto geometry = xcbReply(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, xcb_drawable_t(window.winId())), nullptr));
    if (!geometry)
        return false;
    // The index of the screen whose root is the window's root: a window on the second screen gives
    // 1, hence _NET_WM_CM_S1.
    int screen = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem > 0; xcb_screen_next(&it), ++screen)
        if (it.data->root == geometry->root)
            break;
    // A compositing manager owns _NET_WM_CM_Sn of its screen.
    const xcb_atom_t selection = m_atoms.atom("_NET_WM_CM_S" + QByteArray::number(screen));
    const auto owner = xcbReply(
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr));
    // A failed reply counts as no compositor.
    return owner && owner->owner != XCB_NONE;
}

void X11OverlayWindowHints::setShape(QWindow& window, const QRegion& input, const std::optional<QRegion>& bounding)
{
    // Without SHAPE the window keeps its full rectangle for both input and drawing.
    if (!canShapeInput())
        return;
    const auto id = xcb_window_t(window.winId());
    const std::vector<xcb_rectangle_t> inputRects = rectangles(input);
    xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
        uint32_t(inputRects.size()), inputRects.data());
    if (bounding) {
        const std::vector<xcb_rectangle_t> boundingRects = rectangles(*bounding);
        xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0,
            0, uint32_t(boundingRects.size()), boundingRects.data());
    } else {
        // Setting the bounding shape to no mask removes it, so the window is drawn as a full
        // rectangle again.
        xcb_shape_mask(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_NONE);
    }
    xcb_flush(m_connection);
}
