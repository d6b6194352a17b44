// The animator component: a controller's states played on an object and its children.
#include "engine/anim/Animator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "engine/anim/AnimatorData.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"

namespace eng {

using Json = nlohmann::json;

// ---- the component ----

namespace {

// Plays a controller's states on one object. ensureSetUp turns the controller's number expressions
// into plain floats for this object's parameters and records the rest pose; it has to run before
// enter or applyPose, which read its results. Update feeds Step, which advances time_, follows
// exit-time moves and ends in applyPose, while triggers and Play go through enter, which restarts
// the time. stateIndex_ indexes both the controller's states and the resolved ones, so the two
// lists keep the same order, and -1 means no state is playing.
struct Key3 {
    float time;
    Vec3 value;
};
struct Track3 {
    bool present = false;
    bool relative = false;
    Ease ease = Ease::Linear;
    std::vector<Key3> keys;
    // Needs at least one key, in ascending time. Holds the first value before the first key and
    // the last value after the last one. In between it finds the first key at or after t and eases
    // from the key before it: linear keys at 0 and 0.5 with t = 0.2 give f = 0.4. Two keys with
    // one time make a jump just after that time.
    Vec3 sample(float t) const {
        if (keys.size() == 1 || t <= keys.front().time) return keys.front().value;
        if (t >= keys.back().time) return keys.back().value;
        size_t i = 1;
        while (i < keys.size() - 1 && keys[i].time < t)
            ++i;
        const Key3& a = keys[i - 1];
        const Key3& b = keys[i];
        const float span = b.time - a.time;
        const float f = span > 1e-9f ? Evaluate(ease, (t - a.time) / span) : 1.0f;
        return Vec3::LerpUnclamped(a.value, b.value, f);
    }
};
struct ActiveResolved {
    Ref<Object> child;
    std::vector<std::pair<float, bool>> keys;
};
struct StateResolved {
    float length = 1;
    bool loop = false;
    int next = -1;
    float exitAt = 1;
    Track3 position, rotation, scale;
    std::vector<ActiveResolved> active;
};

}  // namespace

// Rest pose and the controller's numbers worked out for this animator's parameters.
struct Animator::Rest {
    Vec3 position, scale{1, 1, 1};
    Quat rotation;
    // Same order as the controller's animatedChildren; enter pairs the two by index.
    std::vector<std::pair<Ref<Object>, bool>> children;  // animated children, rest active flag
    std::vector<StateResolved> states;
};

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.field("controller", &Animator::controller)
        .field("parameters", &Animator::parameters)
        .field("speed", &Animator::speed);
}

std::string Animator::describe() const {
    return "Animator \"" + (gameObject() ? object().path() : std::string("?")) + "\"";
}

void Animator::setController(std::shared_ptr<const AnimatorController> c) {
    controller.controller = std::move(c);
    // Before Awake the controller is only stored. Later a different one is bound at once: the
    // current pose becomes the new rest pose and the default state is entered.
    if (setUp_ || awake_) ensureSetUp();
}

const std::string& Animator::currentPose() const {
    static const std::string kNone;
    const AnimatorController* c = controller.get();
    if (!c || stateIndex_ < 0 || size_t(stateIndex_) >= c->impl().states.size()) return kNone;
    return c->impl().states[size_t(stateIndex_)].pose;
}

void Animator::setParameter(const std::string& name, float value) {
    parameters.values[name] = value;
    if (setUp_) {
        // Re-work the numbers, keeping the state, its time and the rest pose.
        std::string keep = state_;
        // Name and time are saved first because a set-up that binds another controller resets
        // both.
        float t = time_;
        // Gets ensureSetUp past its early return; with bound_ unchanged it rebuilds only the
        // states.
        setUp_ = false;
        ensureSetUp();
        if (auto* c = controller.get()) {
            stateIndex_ = c->impl().find(keep);
            if (stateIndex_ < 0) stateIndex_ = c->impl().defaultIndex;
            state_ = c->impl().states[size_t(stateIndex_)].name;
        }
        // The time is kept in seconds, so progress may shift: at 0.25 s, a duration raised from
        // 0.5 to 1 takes normalizedTime from 0.5 to 0.25.
        time_ = t;
        applyPose();
    }
}

float Animator::parameter(const std::string& name) const {
    auto it = parameters.values.find(name);
    if (it != parameters.values.end()) return it->second;
    return controller ? controller.get()->parameters().get(name) : 0.0f;
}

bool Animator::HasTrigger(const std::string& trigger) const {
    return controller && controller.get()->hasTrigger(trigger);
}
bool Animator::HasState(const std::string& state) const {
    return controller && controller.get()->hasState(state);
}

float Animator::stateLength() const {
    if (!rest_ || stateIndex_ < 0 || size_t(stateIndex_) >= rest_->states.size()) return 0;
    return rest_->states[size_t(stateIndex_)].length;
}

float Animator::normalizedTime() const {
    const float len = stateLength();
    if (len <= 0) return 0;
    if (rest_->states[size_t(stateIndex_)].loop) {
        // fmod keeps the sign of time_, which runs backwards under a negative speed: length 2 and
        // time -0.5 give -0.25, moved up to 0.75.
        float f = std::fmod(time_, len) / len;
        return f < 0 ? f + 1 : f;
    }
    return time_ / len;
}

// Binds the controller, or only rebuilds the states when setUp_ was cleared for the same one.
// Without an object or a controller it returns with setUp_ untouched, so callers check that flag
// afterwards.
void Animator::ensureSetUp() {
    if (setUp_ && bound_ == controller.controller) return;
    if (!gameObject()) return;
    const AnimatorController* c = controller.get();
    if (!c) return;
    const bool rebind = bound_ != controller.controller;
    Transform& tr = transform();
    // The rest pose is taken once for a controller: the pose the object had when it woke.
    if (!rest_ || bound_ != controller.controller) {
        auto rest = std::make_shared<Rest>();
        rest->position = tr.localPosition();
        rest->rotation = tr.localRotation();
        rest->scale = tr.localScale();
        for (auto& path : c->impl().animatedChildren) {
            Transform* ch = tr.Find(path);
            // A missing child still gets an entry, or the later indices would slip against
            // animatedChildren.
            rest->children.emplace_back(ch ? &ch->object() : nullptr,
                                        ch ? ch->object().activeSelf() : false);
        }
        rest_ = rest;
        bound_ = controller.controller;
    }
    const AnimParams& defaults = c->parameters();
    auto resolve = [&](const VecTrack& in) {
        Track3 out;
        out.present = in.present;
        out.relative = in.relative;
        out.ease = in.ease;
        for (auto& k : in.keys)
            out.keys.push_back(
                {k.time.eval(parameters, defaults),
                 {k.value[0].eval(parameters, defaults), k.value[1].eval(parameters, defaults),
                  k.value[2].eval(parameters, defaults)}});
        // Times may come from parameters, so their order is known only now. The stable sort keeps
        // keys of equal time in file order.
        std::stable_sort(out.keys.begin(), out.keys.end(),
                         [](const Key3& a, const Key3& b) { return a.time < b.time; });
        return out;
    };
    rest_->states.clear();
    for (auto& s : c->impl().states) {
        StateResolved r;
        r.loop = s.loop;
        r.next = s.next.empty() ? -1 : c->impl().find(s.next);
        r.position = resolve(s.position);
        r.rotation = resolve(s.rotation);
        r.scale = resolve(s.scale);
        // Latest key time over all tracks, used as the length when the state gives none: a
        // position ending at 0.5 and a switch at 0.8 give 0.8. With no key after 0 the length is
        // 1.
        float last = 0;
        for (auto* t : {&r.position, &r.rotation, &r.scale})
            if (t->present) last = std::max(last, t->keys.back().time);
        for (auto& a : s.active) {
            ActiveResolved ar;
            Transform* ch = tr.Find(a.path);
            if (!ch) Log::Warning(describe() + ": no child \"" + a.path + "\" to switch");
            ar.child = ch ? &ch->object() : nullptr;
            for (auto& k : a.keys)
                ar.keys.emplace_back(k.time.eval(parameters, defaults), k.on);
            std::stable_sort(ar.keys.begin(), ar.keys.end(),
                             [](auto& x, auto& y) { return x.first < y.first; });
            last = std::max(last, ar.keys.back().first);
            r.active.push_back(std::move(ar));
        }
        r.length = s.hasLength ? std::max(0.0f, s.length.eval(parameters, defaults))
                               : (last > 0 ? last : 1.0f);
        // Seconds at which next is taken: length 1.2 with exitTime 0.5 gives 0.6.
        r.exitAt = r.length * s.exitTime.eval(parameters, defaults);
        rest_->states.push_back(std::move(r));
    }
    setUp_ = true;
    // After a mere rebuild the playing state goes on; only a new controller or no state at all
    // starts the default one.
    if (rebind || stateIndex_ < 0) resetToDefault();
}

void Animator::applyPose() {
    if (!rest_ || stateIndex_ < 0 || size_t(stateIndex_) >= rest_->states.size()) return;
    const StateResolved& s = rest_->states[size_t(stateIndex_)];
    float t = time_;
    // Only the local copy wraps; time_ goes on counting, which stateTime and the exit check in
    // Step rely on.
    if (s.loop && s.length > 0) t = std::fmod(t, s.length);
    Transform& tr = transform();
    if (s.position.present) {
        Vec3 v = s.position.sample(t);
        tr.setLocalPosition(s.position.relative ? rest_->position + v : v);
    }
    if (s.rotation.present) {
        // Angles are interpolated before the conversion, so keys 0 and 360 make a full turn rather
        // than none.
        Quat q = Quat::Euler(s.rotation.sample(t));
        tr.setLocalRotation(s.rotation.relative ? (rest_->rotation * q).normalized() : q);
    }
    if (s.scale.present) {
        Vec3 v = s.scale.sample(t);
        tr.setLocalScale(s.scale.relative ? rest_->scale.scaled(v) : v);
    }
    for (auto& a : s.active) {
        Object* ch = a.child.get();
        if (!ch) continue;
        // The last key at or before t decides, and the first key's flag also covers the time
        // before it: keys (0.2, on) and (0.5, off) give on at 0.1 and 0.3, off at 0.5.
        bool on = a.keys.front().second;
        for (auto& k : a.keys)
            if (k.first <= t) on = k.second;
        if (ch->activeSelf() != on) ch->SetActive(on);
    }
}

// Restarts the state when index is already the current one. Needs the states resolved and index
// within them, since only a negative index is refused.
void Animator::enter(int index) {
    const AnimatorController* c = controller.get();
    if (!c || index < 0) return;
    const auto& impl = c->impl();
    const StateResolved& s = rest_->states[size_t(index)];
    // Channels the controller animates but the new state leaves alone go back to rest.
    Transform& tr = transform();
    if (impl.animatesPosition && !s.position.present) tr.setLocalPosition(rest_->position);
    if (impl.animatesRotation && !s.rotation.present) tr.setLocalRotation(rest_->rotation);
    if (impl.animatesScale && !s.scale.present) tr.setLocalScale(rest_->scale);
    for (size_t i = 0; i < rest_->children.size(); ++i) {
        Object* ch = rest_->children[i].first.get();
        if (!ch) continue;
        const std::string& path = impl.animatedChildren[i];
        const auto& own = impl.states[size_t(index)].active;
        bool animated = std::any_of(own.begin(), own.end(),
                                    [&](const ActiveTrack& a) { return a.path == path; });
        if (!animated && ch->activeSelf() != rest_->children[i].second)
            ch->SetActive(rest_->children[i].second);
    }
    stateIndex_ = index;
    state_ = impl.states[size_t(index)].name;
    time_ = 0;
    ++enterCount_;
    applyPose();
}

void Animator::resetToDefault() {
    pending_.clear();
    enterCount_ = 0;
    const AnimatorController* c = controller.get();
    if (!c || !rest_) {
        state_.clear();
        stateIndex_ = -1;
        time_ = 0;
        return;
    }
    enter(c->impl().defaultIndex);
    // enter has counted the default state; a reset starts from zero.
    enterCount_ = 0;
}

void Animator::applyTrigger(const std::string& trigger) {
    const AnimatorController* c = controller.get();
    if (!c) return;
    const auto& impl = c->impl();
    auto it = impl.byTrigger.find(trigger);
    if (it == impl.byTrigger.end()) return;
    // Indices are in file order, so the first accepting transition wins; with none, nothing
    // changes.
    for (int ti : it->second) {
        const TransitionData& t = impl.transitions[size_t(ti)];
        if (t.accepts(stateIndex_)) {
            enter(t.to);
            return;
        }
    }
}

void Animator::SetTrigger(const std::string& trigger) {
    if (recentTriggers_.size() >= kRecentTriggers) recentTriggers_.erase(recentTriggers_.begin());
    recentTriggers_.push_back(trigger);
    const AnimatorController* c = controller.get();
    if (!c) {
        Log::Warning(describe() + ": no controller for trigger \"" + trigger + "\"");
        return;
    }
    if (!c->hasTrigger(trigger)) {
        Log::Warning(describe() + ": trigger \"" + trigger + "\" does not exist in controller \"" +
                     c->name() + "\"");
        return;
    }
    if (!gameObject() || !object().activeInHierarchy()) return;  // reset on reactivation anyway
    ensureSetUp();
    if (!setUp_) return;
    if (!enabled()) {
        // Held until the animator runs again; a long burst keeps only the latest few.
        if (pending_.size() >= 16) pending_.erase(pending_.begin());
        pending_.push_back(trigger);
        return;
    }
    applyTrigger(trigger);
}

// Does not look at enabled(): a disabled animator changes state at once, where SetTrigger would
// hold the trigger.
void Animator::Play(const std::string& state) {
    const AnimatorController* c = controller.get();
    int index = c ? c->impl().find(state) : -1;
    if (index < 0) {
        Log::Warning(describe() + ": no state \"" + state + "\"");
        return;
    }
    ensureSetUp();
    if (setUp_) enter(index);
}

void Animator::Awake() {
    awake_ = true;
    ensureSetUp();
}

void Animator::OnEnable() {
    ensureSetUp();
    // Taken out of the member first, so a trigger fired during the replay cannot change the list
    // being walked.
    auto waiting = std::move(pending_);
    pending_.clear();
    for (auto& t : waiting)
        applyTrigger(t);
}

void Animator::OnDisable() {
    // Deactivating the object resets; switching the component off only holds the pose.
    if (gameObject() && !object().activeInHierarchy()) {
        resetToDefault();
        // The next activation takes the rest pose afresh, from wherever the object is put
        // while it is inactive.
        setUp_ = false;
        bound_.reset();
    }
}

void Animator::Update() {
    Step(Time::deltaTime());
}

void Animator::Step(float dt) {
    ensureSetUp();  // a controller assigned after waking
    if (!setUp_ || stateIndex_ < 0) return;
    time_ += dt * speed;
    // Exit-time hops; bounded so that a ring of zero-length states cannot spin.
    for (int hops = 0; hops < 8; ++hops) {
        const StateResolved& s = rest_->states[size_t(stateIndex_)];
        if (s.next < 0 || time_ < s.exitAt) break;
        // The surplus is carried over: exitAt 0.5 reached at 0.6 starts the next state at 0.1. It
        // is read before enter, which sets time_ to 0.
        float over = time_ - s.exitAt;
        enter(s.next);
        time_ = over;
    }
    // Needed after a hop as well, since enter posed the state at time 0, not at the carried time.
    applyPose();
}

ENG_COMPONENT(Animator)

}  // namespace eng
