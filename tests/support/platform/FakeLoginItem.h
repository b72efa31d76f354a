#pragma once

#include "platform/LoginItem.h"

class FakeLoginItem : public LoginItem {
public:
    bool registered = false;
    bool failWrites = false;

    bool registerItem() override
    {
        if (failWrites)
            return false;
        registered = true;
        return true;
    }
    bool unregisterItem() override
    {
        if (failWrites)
            return false;
        registered = false;
        return true;
    }
    Status status() const override { return registered ? Status::enabled : Status::notRegistered; }
};
