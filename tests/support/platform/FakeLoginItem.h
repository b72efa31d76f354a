#pragma once

#include "platform/LoginItem.h"

class FakeLoginItem : public LoginItem {
public:
    bool registered = false;

    bool registerItem() override
    {
        registered = true;
        return true;
    }
    bool unregisterItem() override
    {
        registered = false;
        return true;
    }
    Status status() const override { return registered ? Status::enabled : Status::notRegistered; }
};
