// Owns one reference of a COM interface pointer (Windows only).
#pragma once

template <typename T> class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (pointer_) pointer_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T* Get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    // Where a call that hands out a reference puts it.
    T** Out() { return &pointer_; }

private:
    T* pointer_ = nullptr;
};
