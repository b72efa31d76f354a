#pragma once

#include <cstdlib>
#include <memory>

// xcb hands replies, errors and events out as malloc'd blocks that the caller frees.
template <typename T> struct XcbFree {
    void operator()(T* pointer) const { std::free(pointer); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree<T>>;

template <typename T> XcbReply<T> xcbReply(T* pointer)
{
    return XcbReply<T>(pointer);
}
