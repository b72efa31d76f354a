#pragma once

// Starting this program when the user logs in.
class LoginItem {
public:
    enum class Status { enabled, notRegistered };

    virtual ~LoginItem() = default;

    // False when the entry could not be written or removed.
    virtual bool registerItem() = 0;
    virtual bool unregisterItem() = 0;
    virtual Status status() const = 0;
};
