#pragma once

#include "app/platform/OverlayWindowHints.h"
#include "app/platform/x11/XcbAtomCache.h"

#include <memory>
#include <vector>

#include <xcb/xcb.h>

// EWMH states and the SHAPE extension, sent on Qt's own X connection: the window is Qt's, and
// requests on that connection reach the server after the ones that created the window.
class X11OverlayWindowHints : public OverlayWindowHints {
public:
    // Null unless Qt runs on xcb.
    static std::unique_ptr<X11OverlayWindowHints> create();

    void prepareForMap(QWindow& window) override;
    bool canShapeInput() const override;
    bool compositing(QWindow& window) override;
    void setShape(QWindow& window, const QRegion& input, const std::optional<QRegion>& bounding) override;

private:
    explicit X11OverlayWindowHints(xcb_connection_t* connection);

    std::vector<xcb_atom_t> atomList(xcb_window_t window, xcb_atom_t property);
    void setAtomList(xcb_window_t window, xcb_atom_t property, const std::vector<xcb_atom_t>& atoms);

    xcb_connection_t* m_connection;
    XcbAtomCache m_atoms;
};
