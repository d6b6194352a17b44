#pragma once
// Tweens: timed motions of transforms and values, driven by game time in the frame's tween phase
// (after the per-frame calls).
//
//   eng::Tween::MoveTo(coin->transform(), target, 1.0f)
//       .SetEase(eng::Ease::InBack)
//       .SetDelay(0.5f)
//       .OnComplete([] { ... });
//
// Timing: a tween counts game time from the moment it is created. It waits its delay, then reads
// its start value (the current position, scale...) and runs `duration` seconds; its last update
// writes the exact end value, then its completion call runs once. A zero-duration tween ends at
// its first update with the end value. Every tween belongs to an object (the moved transform's
// object, or the owner given); destroying that object stops its tweens silently (no completion
// call). Tweens keep running while their object is inactive; `Tween::Kill(object)` stops them.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/Easing.h"
#include "engine/core/App.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

class App;

// Handle to one tween. Cheap to copy; every call on a handle whose tween has ended (completed or
// killed) does nothing.
class Tween {
public:
    Tween() = default;

    // ---- chainable settings (take effect at the next update) ----
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    Tween& OnComplete(std::function<void()> done);
    // Called after every update that wrote a value (after the delay), the last one included.
    Tween& OnUpdate(std::function<void()> step);

    // Ends the tween now. With `complete` the end value is written and the completion call runs.
    void Kill(bool complete = false);
    // Still waiting or running.
    bool isActive() const;
    explicit operator bool() const { return isActive(); }
    uint64_t id() const { return id_; }

    // ---- transforms (world space unless named Local) ----
    static Tween MoveTo(Transform& t, Vec3 target, float duration);
    static Tween MoveLocalTo(Transform& t, Vec3 target, float duration);
    // Straight segments from the position at the start through every point in order, at an even
    // speed over the whole length.
    static Tween MovePath(Transform& t, std::vector<Vec3> points, float duration);
    static Tween MoveLocalPath(Transform& t, std::vector<Vec3> points, float duration);
    static Tween ScaleTo(Transform& t, Vec3 target, float duration);
    // Sets the local scale to `from` at once and grows back to the scale it had at the call.
    static Tween ScaleFrom(Transform& t, Vec3 from, float duration);
    // Shakes the local scale around its value at the start: start + punch * PunchShape(...). Ends
    // on the start value.
    static Tween PunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);
    static Tween PunchPosition(Transform& t, Vec3 punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);  // local position
    // To a world rotation given in Euler degrees, the short way round.
    static Tween RotateTo(Transform& t, Vec3 eulerDegrees, float duration);
    static Tween RotateLocalTo(Transform& t, Vec3 eulerDegrees, float duration);
    // Adds Euler degrees to the local rotation (any amount, e.g. 720 on z for two turns).
    static Tween RotateBy(Transform& t, Vec3 eulerDegrees, float duration);

    // ---- values ----
    // Calls `step` with the current value on every update (the end value last).
    static Tween Value(Object& owner, float from, float to, float duration,
                       std::function<void(float)> step);
    static Tween Value(Object& owner, Vec3 from, Vec3 to, float duration,
                       std::function<void(Vec3)> step);
    static Tween Value(Object& owner, Color from, Color to, float duration,
                       std::function<void(Color)> step);
    // Same as Value: a float from -> to written through `setter` (fades, fill amounts).
    static Tween Float(Object& owner, float from, float to, float duration,
                       std::function<void(float)> setter);
    // From the getter's value at the start to `to`.
    static Tween To(Object& owner, std::function<float()> getter, std::function<void(float)> setter,
                    float to, float duration);
    static Tween To(Object& owner, std::function<Color()> getter, std::function<void(Color)> setter,
                    Color to, float duration);
    // Waits `duration`, then completes (use OnComplete).
    static Tween Delay(Object& owner, float duration);

    // ---- by object ----
    // Stops every tween of the object (not of its children); returns how many. With `complete`
    // each one first writes its end value and runs its completion call.
    static int Kill(Object& owner, bool complete = false);
    static int Count(const Object& owner);
    static bool IsTweening(const Object& owner) { return Count(owner) > 0; }

private:
    friend class TweenSystem;
    explicit Tween(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

// The service that runs the tweens of the running app (created on first use).
class TweenSystem : public System {
public:
    explicit TweenSystem(App& app);
    ~TweenSystem() override;
    void Frame(float dt) override;
    int order() const override { return -100; }  // before animators and drawing

    size_t activeCount() const;
    // Engine bookkeeping for the Tween handle.
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
