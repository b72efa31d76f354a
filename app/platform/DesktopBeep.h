#pragma once

#include "app/platform/Beep.h"

// The bell of the desktop session (the X server's bell on X11).
class DesktopBeep : public Beep {
public:
    void beep() override;
};
