/*
 * Talks to the X server through Qt's XCB connection. It interns atoms, caching them by name, reads
 * and rewrites atom-list properties, looks up the compositing manager's selection owner, and sets
 * SHAPE input and bounding regions. Each public function first asks for the connection, which is
 * null off the xcb platform, and then returns without effect. Property writes and shape requests
 * are flushed at the end, so they reach the server before the caller goes on.
 */
#include "ui/pill/X11PanelHints.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

struct FreeDeleter {
    // XCB replies are allocated with malloc by the library and must be released with free(). Reply
    // owns one.
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t* connection()
{
    if (!X11PanelHints::available())
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const QByteArray& name)
{
    // A function-local cache shared by all calls. Only successful lookups are stored, so a failed
    // intern is asked again next time.
    static QHash<QByteArray, xcb_atom_t> cache;
    if (auto found = cache.constFind(name); found != cache.constEnd())
        return *found;
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr));
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (result != XCB_ATOM_NONE)
        cache.insert(name, result);
    return result;
}

std::vector<xcb_atom_t> atomList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr));
    // A missing property, or one of another type or format, yields an empty list.
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM)
        return {};
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so 12 bytes give 3 atoms.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

void setAtomList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, const std::vector<xcb_atom_t>& atoms)
{
    // Replace mode writes the whole list, so callers read, edit and write back to keep the entries
    // they don't touch.
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()), atoms.data());
}

std::vector<xcb_rectangle_t> rectangles(const QRegion& region)
{
    std::vector<xcb_rectangle_t> result;
    for (const QRect& r : region)
        result.push_back({int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
    return result;
}

bool hasShapeExtension(xcb_connection_t* c)
{
    // present is false when the server lacks the SHAPE extension. In that case setShape sends
    // nothing.
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    return shape != nullptr && shape->present;
}

} // namespace

namespace X11PanelHints {

bool available()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void prepareForMap(QWidget& window)
{
    xcb_connection_t* c = connection();
    if (c == nullptr)
        return;
    const auto id = xcb_window_t(window.winId());

    const xcb_atom_t netWmState = atom(c, "_NET_WM_STATE");
    // Existing states are kept and only missing ones are appended, so repeated calls never
    // duplicate an entry.
    std::vector<xcb_atom_t> states = atomList(c, id, netWmState);
    for (const char* name :
        {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_ABOVE"}) {
        const xcb_atom_t state = atom(c, name);
        if (std::find(states.begin(), states.end(), state) == states.end())
            states.push_back(state);
    }
    setAtomList(c, id, netWmState, states);

    // The EWMH desktop value that means "on every desktop".
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &allDesktops);

    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    std::vector<xcb_atom_t> kept = atomList(c, id, protocols);
    // Removes every occurrence of WM_TAKE_FOCUS; the other protocols stay.
    std::erase(kept, atom(c, "WM_TAKE_FOCUS"));
    setAtomList(c, id, protocols, kept);
    xcb_flush(c);
}

bool compositing(QWidget& window)
{
    xcb_connection_t* c = connection();
    if (c == nullptr)
        return false;
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_drawable_t(window.winId())), nullptr));
    if (!geometry)
        return false;
    // Finds the index of the window's root among the setup's screens. If none matches, screen ends
    // at the number of roots.
    int screen = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem > 0; xcb_screen_next(&it), ++screen)
        if (it.data->root == geometry->root)
            break;
    // Screen 0 asks about _NET_WM_CM_S0. A compositing manager owns that selection while it runs.
    const xcb_atom_t selection = atom(c, "_NET_WM_CM_S" + QByteArray::number(screen));
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    // A failed reply counts as no compositor.
    return owner && owner->owner != XCB_NONE;
}

void setShape(QWidget& window, const QRegion& input, const std::optional<QRegion>& bounding)
{
    xcb_connection_t* c = connection();
    if (c == nullptr || !hasShapeExtension(c))
        return;
    const auto id = xcb_window_t(window.winId());
    const std::vector<xcb_rectangle_t> inputRects = rectangles(input);
    // Replaces the input shape with the given rectangles. The 0, 0 offset places them relative to
    // the window's origin.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
        uint32_t(inputRects.size()), inputRects.data());
    if (bounding) {
        const std::vector<xcb_rectangle_t> boundingRects = rectangles(*bounding);
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
            uint32_t(boundingRects.size()), boundingRects.data());
    } else {
        // A None mask removes the bounding shape, so the whole window rectangle is drawn again.
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_NONE);
    }
    xcb_flush(c);
}

} // namespace X11PanelHints
