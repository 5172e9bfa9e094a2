// Shared ownership by an intrusive count: the pointee carries its share
// count (AddShare/DropShare) and the last TvqShareRef to drop it deletes it.
#pragma once

#include <cstddef>
#include <utility>

// Intrusive pointer that holds one share of T (a stream).
template <class T> class TvqShareRef {
public:
    TvqShareRef() = default;
    TvqShareRef(std::nullptr_t) {}
    // Takes over the share a freshly created stream starts with.
    static TvqShareRef Adopt(T* stream) {
        TvqShareRef ref;
        ref.p_ = stream;
        return ref;
    }
    // Takes a new share of a stream someone else holds.
    static TvqShareRef Share(T* stream) {
        if (stream) stream->AddShare();
        return Adopt(stream);
    }
    TvqShareRef(const TvqShareRef& other) : p_(other.p_) {
        if (p_) p_->AddShare();
    }
    TvqShareRef(TvqShareRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U> TvqShareRef(TvqShareRef<U>&& other) noexcept : p_(other.Release()) {}
    template <class U> TvqShareRef(const TvqShareRef<U>& other) : p_(other.get()) {
        if (p_) p_->AddShare();
    }
    TvqShareRef& operator=(TvqShareRef other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~TvqShareRef() { reset(); }

    void reset() {
        T* p = std::exchange(p_, nullptr);
        if (p && p->DropShare() == 0) delete p;
    }
    // Hands the share to the caller (used only when converting between ref types).
    T* Release() { return std::exchange(p_, nullptr); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};
