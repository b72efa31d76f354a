/*
 * Counts each beep() call, so a test can check how often it sounded.
 */
#pragma once

#include "app/platform/Beep.h"

class FakeBeep : public Beep {
public:
    int count = 0;
    void beep() override { ++count; }
};
