#pragma once
// Checked references: a Ref reads as empty once its target object or component is destroyed.
#include <memory>
#include <type_traits>

namespace eng {

// Shared between an owner and every Ref to it; the owner clears `alive` when it is destroyed.
struct Lifetime {
    bool alive = true;
};
using LifetimeHandle = std::shared_ptr<Lifetime>;

// Anything a Ref can point at exposes its lifetime handle.
class Referenceable {
public:
    Referenceable() : life_(std::make_shared<Lifetime>()) {}
    Referenceable(const Referenceable&) = delete;
    Referenceable& operator=(const Referenceable&) = delete;
    virtual ~Referenceable() { life_->alive = false; }
    const LifetimeHandle& lifetime() const { return life_; }
    bool alive() const { return life_->alive; }

    // Engine bookkeeping: the target is gone; every Ref to it reads as empty from now on.
    void markDead() { life_->alive = false; }

private:
    LifetimeHandle life_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.raw()), life_(o.lifetimeHandle()) {}

    void reset(T* p = nullptr) {
        ptr_ = p;
        if (p)
            life_ = static_cast<const Referenceable*>(p)->lifetime();
        else
            life_.reset();
    }
    Ref& operator=(T* p) {
        reset(p);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    T* get() const { return (ptr_ && life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

    // For the engine's bookkeeping (copying references between templates).
    T* raw() const { return ptr_; }
    const LifetimeHandle& lifetimeHandle() const { return life_; }

private:
    T* ptr_ = nullptr;
    LifetimeHandle life_;
};

}  // namespace eng
