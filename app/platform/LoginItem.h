#pragma once

#include "app/platform/LoginItemError.h"
#include "kit/core/Result.h"

// Starting this program when the user logs in.
class LoginItem {
public:
    enum class Status { enabled, notRegistered };

    virtual ~LoginItem() = default;

    // The error says which file could not be written or removed, and why.
    virtual Result<void, LoginItemError> registerItem() = 0;
    virtual Result<void, LoginItemError> unregisterItem() = 0;
    virtual Status status() const = 0;

    bool isEnabled() const { return status() == Status::enabled; }
};
