#pragma once

#include "app/platform/LoginItem.h"

#include <optional>

// `failure`, when set, is what every register and unregister answers, leaving the state as it was.
class FakeLoginItem : public LoginItem {
public:
    bool registered = false;
    std::optional<LoginItemError> failure;

    Result<void, LoginItemError> registerItem() override
    {
        if (failure)
            return *failure;
        registered = true;
        return {};
    }
    Result<void, LoginItemError> unregisterItem() override
    {
        if (failure)
            return *failure;
        registered = false;
        return {};
    }
    Status status() const override { return registered ? Status::enabled : Status::notRegistered; }
};
