#pragma once

#include "app/platform/OverlayWindowHints.h"

// A desktop we cannot give window hints to: Qt's flags and window mask are all the overlay gets.
class NullOverlayWindowHints : public OverlayWindowHints {
public:
    void prepareForMap(QWindow&) override { }
    bool canShapeInput() const override { return false; }
    bool compositing(QWindow&) override { return false; }
    void setShape(QWindow&, const QRegion&, const std::optional<QRegion>&) override { }
};
