#pragma once
// Class-level values that live for the run of the app and survive scene loads.
// Each one registers its initial value; starting an app resets all of them.
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace eng {

class StaticRegistry {
public:
    static void Add(std::function<void()> reset) { resets().push_back(std::move(reset)); }
    static void ResetAll() {
        for (auto& r : resets())
            r();
    }

private:
    static std::vector<std::function<void()>>& resets() {
        static std::vector<std::function<void()>> list;
        return list;
    }
};

template <class T>
class Static {
public:
    explicit Static(T initial = T{}) : value_(initial) {
        StaticRegistry::Add([this, initial] { value_ = initial; });
    }
    Static(const Static&) = delete;
    // One class-level value set from another copies the value only.
    Static& operator=(const Static& other) {
        value_ = other.value_;
        return *this;
    }
    Static& operator=(const T& v) {
        value_ = v;
        return *this;
    }
    operator const T&() const { return value_; }
    T& get() { return value_; }
    const T& get() const { return value_; }
    T* operator->() { return &value_; }

private:
    T value_;
};

// A class-level reference slot (`instance`, `Obj`, ...): reads as empty after its target dies.
template <class T>
class StaticRef {
public:
    StaticRef() {
        StaticRegistry::Add([this] { ref_.reset(); });
    }
    StaticRef(const StaticRef&) = delete;
    StaticRef& operator=(T* p) {
        ref_.reset(p);
        return *this;
    }
    StaticRef& operator=(const Ref<T>& r) {
        ref_ = r;
        return *this;
    }
    StaticRef& operator=(std::nullptr_t) {
        ref_.reset();
        return *this;
    }
    T* get() const { return ref_.get(); }
    T* operator->() const { return ref_.get(); }
    T& operator*() const { return *ref_.get(); }
    explicit operator bool() const { return ref_.get() != nullptr; }
    operator Ref<T>() const { return ref_; }
    bool operator==(const T* p) const { return ref_.get() == p; }

private:
    Ref<T> ref_;
};

}  // namespace eng
