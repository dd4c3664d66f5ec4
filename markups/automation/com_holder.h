// An interface pointer released at scope exit: every interface a method takes into a local is
// released on every path out of it.
#pragma once

#include "comapi.h"

template <typename T>
class ComHolder {
public:
    ComHolder() = default;
    explicit ComHolder(T* p) : p_(p) {}
    ~ComHolder() { Reset(); }
    ComHolder(const ComHolder&) = delete;
    ComHolder& operator=(const ComHolder&) = delete;

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // The address to receive a new pointer (the old one is released first).
    T** put()
    {
        Reset();
        return &p_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }
    // Hands the pointer over without releasing it.
    T* detach()
    {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    void Reset()
    {
        if (p_ != nullptr)
            p_->Release();
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};
