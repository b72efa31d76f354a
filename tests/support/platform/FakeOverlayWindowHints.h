#pragma once

#include "app/platform/OverlayWindowHints.h"

#include <QWindow>

#include <vector>

// Notes what the overlay asks for. It can shape input, so the owner's choice of shape shows; the
// compositor is whatever the test says.
class FakeOverlayWindowHints : public OverlayWindowHints {
public:
    struct Shape {
        QRegion input;
        std::optional<QRegion> bounding;
    };

    bool composited = true;
    int preparedMaps = 0;
    // Hints given to a window already on the screen come too late for the window manager.
    int preparedWhileMapped = 0;
    std::vector<Shape> shapes;

    void prepareForMap(QWindow& window) override
    {
        ++preparedMaps;
        if (window.isVisible())
            ++preparedWhileMapped;
    }
    bool canShapeInput() const override { return true; }
    bool compositing(QWindow&) override { return composited; }
    void setShape(QWindow&, const QRegion& input, const std::optional<QRegion>& bounding) override
    {
        shapes.push_back({input, bounding});
    }
};
