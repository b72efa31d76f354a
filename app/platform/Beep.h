#pragma once

// The desktop's bell, for refusals that need no words.
class Beep {
public:
    virtual ~Beep() = default;
    virtual void beep() = 0;
};
