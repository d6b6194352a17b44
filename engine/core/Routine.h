#pragma once
// Timed routines as C++20 coroutines.
//
//   eng::Routine PlayerController::CheckBaseCollision() {
//       co_await eng::WaitForSeconds(0.2f);
//       ...
//   }
//   host.StartRoutine(hero->CheckBaseCollision());   // runs on `host`, not on the hero
//
// The first segment runs inside StartRoutine; later ones resume at the frame points of the engine
// rules. A routine stops when its host is destroyed or its host's object deactivated, and is
// dropped when the component that defines it has been destroyed.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/Ref.h"

namespace eng {

class Component;

enum class WaitKind : uint8_t { None, Seconds, NextFrame, FixedStep, Until };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double resumeAt = 0;            // game time for WaitKind::Seconds
        int suspendFrame = 0;           // frame waits resume in a later frame
        uint64_t suspendFixedTick = 0;  // fixed-step waits resume at a later physics step
        std::function<bool()> until;
        LifetimeHandle definer;  // the component whose member function this is, if any

        promise_type() = default;
        template <class Self, class... Args>
        requires std::is_base_of_v<Referenceable, std::remove_cvref_t<Self>>
        explicit promise_type(Self& self, Args&&...) : definer(self.lifetime()) {}

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

private:
    Handle h_;
};

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

double CurrentGameTime();
void MarkSuspended(Routine::promise_type& p, WaitKind kind);

struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        MarkSuspended(h.promise(), WaitKind::Seconds);
        h.promise().resumeAt = CurrentGameTime() + seconds;
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { MarkSuspended(h.promise(), WaitKind::NextFrame); }
    void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { MarkSuspended(h.promise(), WaitKind::FixedStep); }
    void await_resume() const noexcept {}
};

// Checked at each resumption point of the frame (with the scheduled calls).
// Keep it in a named local (`eng::WaitUntil done(fn); co_await done;`): GCC 12 destroys some
// temporaries of a co_await expression twice when a waiting routine is stopped, and a condition
// that captures a shared value would then release it twice.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) {
        MarkSuspended(h.promise(), WaitKind::Until);
        h.promise().until = std::move(condition);
    }
    void await_resume() const noexcept {}
};

}  // namespace eng
