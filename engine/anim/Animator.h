#pragma once
// Animator: a component whose state is driven by named triggers, following a controller read
// from data. The drawing reads `currentState()` and `stateTime()`; states may also carry small
// keyframed clips that move the object's local position, rotation and scale and switch its
// children on and off (a pin's "move" slides it out by data).
//
// Controller files live in content/animators/<name>.json:
//   {
//     "defaultState": "Idle",
//     "parameters": {"distance": 6, "duration": 0.5, "dirX": 0, "dirY": 1},
//     "states": {
//       "Idle":  {"length": 1, "loop": true},
//       "Happy": {"length": 1.2, "next": "Idle"},          // plays once, then back to Idle
//       "move":  {"length": "$duration", "clip": {
//                   "position": {"relative": true, "ease": "OutQuad", "keys": [
//                       [0, [0, 0, 0]],
//                       ["$duration", ["$dirX*$distance", "$dirY*$distance", 0]]]}}}
//     },
//     "transitions": [
//       {"trigger": "Walk", "to": "Walk"},                     // from any state
//       {"trigger": "move", "from": "Idle", "to": "move"},     // only from Idle
//       {"trigger": "Sad", "notFrom": ["Die"], "to": "Sad"}    // from any state but Die
//     ]
// "from" and "notFrom" take a state name or a list of names. The first transition of a trigger
// that accepts the current state is taken.
//   }
// Numbers may be written as "$name", "-$name" or products like "$dirX*$distance" of the
// controller's parameters, which an Animator's own "parameters" field overrides per object.
// Clip tracks: "position", "rotation" (Euler degrees), "scale": keys [time, [x, y, z]], linear
// between keys (optionally eased per segment), relative to the pose the object had when the
// animator woke when "relative" is true; "active": {"ChildPath": [[time, true|false], ...]}.
// A state's tracks hold their last key after its clip ends; entering a state puts every track
// the controller animates but the new state does not back to its rest value.
//
// Rules:
// - A trigger the controller lacks logs a warning and does nothing else.
// - A known trigger with no transition from the current state is ignored.
// - A trigger that leads to the current state restarts it ("Jump" twice jumps twice).
// - A disabled animator holds its pose: its time stops, and triggers fired meanwhile wait and
//   apply in order when it is enabled again.
// - Deactivating the object resets the animator: default state at time 0, rest pose, waiting
//   triggers dropped. Triggers fired while the object is inactive are dropped. The rest pose is
//   taken again at the next activation (an object moved while inactive animates from there).
// - A state with "next" moves on when its time reaches its length ("exitTime" fraction of it,
//   default 1); a state with "loop" repeats its clip; others hold their last frame.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Easing.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace eng {

// Named numbers of a controller or an animator ("distance", "duration"...).
struct AnimParams {
    std::map<std::string, float> values;
    float get(const std::string& name, float fallback = 0) const {
        auto it = values.find(name);
        return it == values.end() ? fallback : it->second;
    }
};

// A controller read from data; shared by every animator that uses it, never changed after it
// is read.
class AnimatorController {
public:
    // Reads content/animators/<name>.json of the running app (cached per app). Throws
    // std::runtime_error naming the file and the place when the file is missing or bad.
    static std::shared_ptr<const AnimatorController> Load(const std::string& name);
    // Reads a controller from JSON text; `sourceName` names it in errors.
    static std::shared_ptr<const AnimatorController> FromText(const std::string& json,
                                                              const std::string& sourceName);
    static std::shared_ptr<const AnimatorController> FromData(const DataValue& value,
                                                              const std::string& sourceName);

    const std::string& name() const { return name_; }
    const std::string& defaultState() const { return defaultState_; }
    bool hasState(const std::string& state) const;
    bool hasTrigger(const std::string& trigger) const;
    const AnimParams& parameters() const { return params_; }

    struct Impl;
    const Impl& impl() const { return *impl_; }
    AnimatorController();
    ~AnimatorController();

private:
    std::string name_;
    std::string defaultState_;
    AnimParams params_;
    std::unique_ptr<Impl> impl_;
};

// Field type of Animator::controller: a controller name in data ("Pin" reads
// content/animators/Pin.json) or an inline controller object.
struct AnimatorControllerRef {
    std::shared_ptr<const AnimatorController> controller;
    const AnimatorController* get() const { return controller.get(); }
    explicit operator bool() const { return controller != nullptr; }
};

template <>
struct FieldTraits<AnimatorControllerRef> {
    static void load(AnimatorControllerRef& out, const DataValue& v, RefResolver&);
    static void copy(AnimatorControllerRef& dst, const AnimatorControllerRef& src,
                     const RefRemap&) {
        dst = src;
    }
};
// "parameters": {"distance": 6, ...}
template <>
struct FieldTraits<AnimParams> {
    static void load(AnimParams& out, const DataValue& v, RefResolver&);
    static void copy(AnimParams& dst, const AnimParams& src, const RefRemap&) { dst = src; }
};

class Animator : public Component {
public:
    // ---- data fields ----
    AnimatorControllerRef controller;  // "controller"
    AnimParams parameters;             // "parameters": overrides of the controller's parameters
    float speed = 1.0f;                // "speed": state time runs at this rate

    static void Reflect(TypeBuilder<Animator>& t);

    void SetTrigger(const std::string& trigger);
    // Jumps to a state at once (no trigger needed); unknown states log a warning.
    void Play(const std::string& state);
    void setController(std::shared_ptr<const AnimatorController> c);
    void setParameter(const std::string& name, float value);
    float parameter(const std::string& name) const;

    const std::string& currentState() const { return state_; }
    // The "pose" of the current state; empty when it names none.
    const std::string& currentPose() const;
    // Seconds since the current state was entered (does not wrap in looping states).
    float stateTime() const { return time_; }
    // stateTime / state length (wraps to [0, 1) in looping states); 0 for a state of no length.
    float normalizedTime() const;
    float stateLength() const;
    bool HasTrigger(const std::string& trigger) const;
    bool HasState(const std::string& state) const;
    // Triggers fired while disabled, waiting for the animator to be enabled.
    size_t pendingTriggerCount() const { return pending_.size(); }
    // Times the current state has been entered since the last reset (restarts included).
    int stateEnterCount() const { return enterCount_; }
    // The last triggers fired on it, oldest first, whether or not they led anywhere (reports).
    static constexpr size_t kRecentTriggers = 8;
    const std::vector<std::string>& recentTriggers() const { return recentTriggers_; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    // Advances state time and clips by `dt` (Update calls it with the frame's delta).
    void Step(float dt);

private:
    struct Rest;
    void ensureSetUp();
    void enter(int stateIndex);
    void applyTrigger(const std::string& trigger);
    void applyPose();
    void resetToDefault();
    std::string describe() const;

    std::string state_;
    int stateIndex_ = -1;
    float time_ = 0;
    int enterCount_ = 0;
    bool setUp_ = false;
    bool awake_ = false;
    std::vector<std::string> pending_;
    std::vector<std::string> recentTriggers_;
    std::shared_ptr<const AnimatorController> bound_;  // controller the rest pose was taken for
    std::shared_ptr<Rest> rest_;
};

}  // namespace eng
