#include "engine/anim/Animator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/App.h"
#include "engine/core/Log.h"

namespace eng {

using Json = nlohmann::json;

// ---- controller data ----

namespace {

// A number in controller data: a constant times a product of named parameters.
struct Expr {
    float k = 0;
    std::vector<std::string> params;
    float eval(const AnimParams& own, const AnimParams& defaults) const {
        float v = k;
        for (auto& p : params)
            v *= own.get(p, defaults.get(p, 0.0f));
        return v;
    }
};

struct VecKey {
    Expr time;
    Expr value[3];
};
struct VecTrack {
    bool present = false;
    bool relative = false;
    Ease ease = Ease::Linear;
    std::vector<VecKey> keys;
};
struct ActiveKey {
    Expr time;
    bool on = true;
};
struct ActiveTrack {
    std::string path;
    std::vector<ActiveKey> keys;
};

struct StateData {
    std::string name;
    bool hasLength = false;
    Expr length;
    bool loop = false;
    std::string next;
    Expr exitTime;
    VecTrack position, rotation, scale;
    std::vector<ActiveTrack> active;
};

struct TransitionData {
    std::string trigger;
    std::vector<int> from;     // empty: any state
    std::vector<int> notFrom;  // states it never leaves from
    bool accepts(int state) const {
        if (std::find(notFrom.begin(), notFrom.end(), state) != notFrom.end()) return false;
        return from.empty() || std::find(from.begin(), from.end(), state) != from.end();
    }
    int to = 0;
};

class Reader {
public:
    explicit Reader(std::string source) : source_(std::move(source)) {}
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw std::runtime_error("animator controller " + source_ + (where.empty() ? "" : ": ") +
                                 where + ": " + what);
    }

    Expr number(const Json& j, const std::string& where) const {
        Expr e;
        if (j.is_number()) {
            e.k = j.get<float>();
            return e;
        }
        if (!j.is_string()) fail(where, "expected a number or \"$parameter\", got " + j.dump());
        std::string s = j.get<std::string>();
        e.k = 1;
        size_t i = 0;
        if (!s.empty() && s[0] == '-') {
            e.k = -1;
            i = 1;
        }
        const std::string body = s.substr(i);
        if (body.empty() || body.back() == '*' || body.front() == '*' ||
            body.find("**") != std::string::npos)
            fail(where, "cannot read \"" + s + "\" as a number");
        std::stringstream parts(body);
        std::string factor;
        bool any = false;
        while (std::getline(parts, factor, '*')) {
            any = true;
            factor.erase(0, factor.find_first_not_of(' '));
            factor.erase(factor.find_last_not_of(' ') + 1);
            if (factor.size() > 1 && factor[0] == '$') {
                e.params.push_back(factor.substr(1));
            } else {
                try {
                    size_t used = 0;
                    e.k *= std::stof(factor, &used);
                    if (used != factor.size()) throw std::invalid_argument(factor);
                } catch (const std::exception&) {
                    fail(where, "cannot read \"" + s + "\" as a number");
                }
            }
        }
        if (!any) fail(where, "empty number");
        return e;
    }

    Ease ease(const Json& j, const std::string& where) const {
        Ease e = Ease::Linear;
        if (!j.is_string() || !EnumFromName(j.get<std::string>(), e))
            fail(where, "unknown ease " + j.dump());
        return e;
    }

    VecTrack vecTrack(const Json& j, const std::string& where) const {
        VecTrack t;
        t.present = true;
        const Json* keys = &j;
        if (j.is_object()) {
            if (j.contains("relative")) t.relative = j["relative"].get<bool>();
            if (j.contains("ease")) t.ease = ease(j["ease"], where + ".ease");
            if (!j.contains("keys")) fail(where, "needs \"keys\"");
            keys = &j["keys"];
        }
        if (!keys->is_array() || keys->empty()) fail(where, "keys must be a non-empty array");
        for (size_t i = 0; i < keys->size(); ++i) {
            const Json& k = (*keys)[i];
            std::string w = where + " key " + std::to_string(i);
            if (!k.is_array() || k.size() != 2 || !k[1].is_array() || k[1].size() != 3)
                fail(w, "expected [time, [x, y, z]]");
            VecKey key;
            key.time = number(k[0], w + " time");
            for (int c = 0; c < 3; ++c)
                key.value[c] = number(k[1][size_t(c)], w);
            t.keys.push_back(std::move(key));
        }
        return t;
    }

private:
    std::string source_;
};

}  // namespace

struct AnimatorController::Impl {
    std::vector<StateData> states;
    std::vector<TransitionData> transitions;
    std::unordered_map<std::string, int> stateIndex;
    std::unordered_map<std::string, std::vector<int>> byTrigger;  // indices into transitions
    // Channels some state animates; entering a state that does not animate one restores it.
    bool animatesPosition = false, animatesRotation = false, animatesScale = false;
    std::vector<std::string> animatedChildren;
    int defaultIndex = 0;

    int find(const std::string& state) const {
        auto it = stateIndex.find(state);
        return it == stateIndex.end() ? -1 : it->second;
    }
};

AnimatorController::AnimatorController() : impl_(std::make_unique<Impl>()) {}
AnimatorController::~AnimatorController() = default;

bool AnimatorController::hasState(const std::string& state) const {
    return impl_->find(state) >= 0;
}
bool AnimatorController::hasTrigger(const std::string& trigger) const {
    return impl_->byTrigger.count(trigger) > 0;
}
std::vector<std::string> AnimatorController::stateNames() const {
    std::vector<std::string> out;
    for (auto& s : impl_->states)
        out.push_back(s.name);
    return out;
}
std::vector<std::string> AnimatorController::triggerNames() const {
    std::vector<std::string> out;
    for (auto& t : impl_->transitions)
        if (std::find(out.begin(), out.end(), t.trigger) == out.end()) out.push_back(t.trigger);
    return out;
}

namespace {

std::shared_ptr<AnimatorController> Parse(const Json& j, const std::string& source,
                                          std::string& def, AnimParams& params) {
    Reader rd(source);
    if (!j.is_object()) rd.fail("", "expected an object");
    auto c = std::make_shared<AnimatorController>();
    auto& impl = const_cast<AnimatorController::Impl&>(c->impl());
    if (j.contains("parameters")) {
        const Json& p = j["parameters"];
        if (!p.is_object()) rd.fail("parameters", "expected an object of numbers");
        for (auto it = p.begin(); it != p.end(); ++it) {
            if (!it.value().is_number()) rd.fail("parameters." + it.key(), "expected a number");
            params.values[it.key()] = it.value().get<float>();
        }
    }
    if (!j.contains("states") || !j["states"].is_object() || j["states"].empty())
        rd.fail("states", "expected an object with at least one state");
    const Json& states = j["states"];
    for (auto it = states.begin(); it != states.end(); ++it) {
        StateData s;
        s.name = it.key();
        impl.stateIndex[s.name] = static_cast<int>(impl.states.size());
        impl.states.push_back(std::move(s));
    }
    for (auto it = states.begin(); it != states.end(); ++it) {
        StateData& s = impl.states[size_t(impl.stateIndex[it.key()])];
        const Json& sj = it.value();
        const std::string w = "state \"" + s.name + "\"";
        if (!sj.is_object()) rd.fail(w, "expected an object");
        s.exitTime.k = 1;
        for (auto f = sj.begin(); f != sj.end(); ++f) {
            const std::string& key = f.key();
            if (key == "length") {
                s.hasLength = true;
                s.length = rd.number(f.value(), w + ".length");
            } else if (key == "loop") {
                if (!f.value().is_boolean()) rd.fail(w + ".loop", "expected true or false");
                s.loop = f.value().get<bool>();
            } else if (key == "next") {
                if (!f.value().is_string() || !impl.stateIndex.count(f.value().get<std::string>()))
                    rd.fail(w + ".next", "no state " + f.value().dump());
                s.next = f.value().get<std::string>();
            } else if (key == "exitTime") {
                s.exitTime = rd.number(f.value(), w + ".exitTime");
            } else if (key == "clip") {
                const Json& cj = f.value();
                if (!cj.is_object()) rd.fail(w + ".clip", "expected an object");
                for (auto t = cj.begin(); t != cj.end(); ++t) {
                    const std::string tw = w + ".clip." + t.key();
                    if (t.key() == "position") {
                        s.position = rd.vecTrack(t.value(), tw);
                        impl.animatesPosition = true;
                    } else if (t.key() == "rotation") {
                        s.rotation = rd.vecTrack(t.value(), tw);
                        impl.animatesRotation = true;
                    } else if (t.key() == "scale") {
                        s.scale = rd.vecTrack(t.value(), tw);
                        impl.animatesScale = true;
                    } else if (t.key() == "active") {
                        if (!t.value().is_object()) rd.fail(tw, "expected {\"ChildPath\": [...]}");
                        for (auto a = t.value().begin(); a != t.value().end(); ++a) {
                            ActiveTrack track;
                            track.path = a.key();
                            const std::string aw = tw + "." + a.key();
                            if (!a.value().is_array() || a.value().empty())
                                rd.fail(aw, "expected [[time, true|false], ...]");
                            for (auto& k : a.value()) {
                                if (!k.is_array() || k.size() != 2 || !k[1].is_boolean())
                                    rd.fail(aw, "expected [time, true|false]");
                                track.keys.push_back({rd.number(k[0], aw), k[1].get<bool>()});
                            }
                            if (std::find(impl.animatedChildren.begin(),
                                          impl.animatedChildren.end(),
                                          track.path) == impl.animatedChildren.end())
                                impl.animatedChildren.push_back(track.path);
                            s.active.push_back(std::move(track));
                        }
                    } else {
                        rd.fail(tw, "unknown track (position, rotation, scale, active)");
                    }
                }
            } else {
                rd.fail(w + "." + key, "unknown field (length, loop, next, exitTime, clip)");
            }
        }
    }
    def = impl.states.front().name;
    if (j.contains("defaultState")) {
        if (!j["defaultState"].is_string() ||
            !impl.stateIndex.count(j["defaultState"].get<std::string>()))
            rd.fail("defaultState", "no state " + j["defaultState"].dump());
        def = j["defaultState"].get<std::string>();
    }
    impl.defaultIndex = impl.stateIndex[def];
    if (j.contains("transitions")) {
        const Json& ts = j["transitions"];
        if (!ts.is_array()) rd.fail("transitions", "expected an array");
        for (size_t i = 0; i < ts.size(); ++i) {
            const Json& t = ts[i];
            const std::string w = "transitions[" + std::to_string(i) + "]";
            if (!t.is_object() || !t.contains("trigger") || !t["trigger"].is_string() ||
                !t.contains("to") || !t["to"].is_string())
                rd.fail(w, "expected {\"trigger\": name, \"to\": state}");
            TransitionData td;
            td.trigger = t["trigger"].get<std::string>();
            int to = impl.find(t["to"].get<std::string>());
            if (to < 0) rd.fail(w + ".to", "no state " + t["to"].dump());
            td.to = to;
            auto states = [&](const char* key, std::vector<int>& out) {
                if (!t.contains(key)) return;
                const Json& f = t[key];
                std::vector<Json> names;
                if (f.is_array())
                    names.assign(f.begin(), f.end());
                else
                    names.push_back(f);
                for (auto& n : names) {
                    int index = n.is_string() ? impl.find(n.get<std::string>()) : -1;
                    if (index < 0) rd.fail(w + "." + key, "no state " + n.dump());
                    out.push_back(index);
                }
            };
            states("from", td.from);
            states("notFrom", td.notFrom);
            impl.byTrigger[td.trigger].push_back(static_cast<int>(impl.transitions.size()));
            impl.transitions.push_back(std::move(td));
        }
    }
    return c;
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::FromText(
    const std::string& json, const std::string& sourceName) {
    Json j;
    try {
        j = Json::parse(json);
    } catch (const Json::parse_error& e) {
        throw std::runtime_error("animator controller " + sourceName + ": " + e.what());
    }
    std::string def;
    AnimParams params;
    auto c = Parse(j, sourceName, def, params);
    c->name_ = sourceName;
    c->defaultState_ = def;
    c->params_ = std::move(params);
    return c;
}

namespace {

Json ToJson(const DataValue& v) {
    if (v.isObject()) {
        Json o = Json::object();
        for (auto& k : v.keys())
            o[k] = ToJson(v.get(k));
        return o;
    }
    if (v.isArray()) {
        Json a = Json::array();
        for (size_t i = 0; i < v.size(); ++i)
            a.push_back(ToJson(v.at(i)));
        return a;
    }
    if (v.isString()) return v.asString();
    if (v.isBool()) return v.asBool();
    if (v.isInteger()) return v.asInteger();
    if (v.isNumber()) return v.asNumber();
    return nullptr;
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::FromData(
    const DataValue& value, const std::string& sourceName) {
    return FromText(ToJson(value).dump(), sourceName);
}

namespace {

// Controllers read from files, per app (content may differ between apps in tests).
struct ControllerCache {
    explicit ControllerCache(App&) {}
    std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> byName;
};

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& name) {
    if (!App::exists()) throw std::runtime_error("animator controller " + name + ": no app");
    App& app = App::current();
    auto& cache = app.Get<ControllerCache>();
    if (auto it = cache.byName.find(name); it != cache.byName.end()) return it->second;
    std::string rel = name;
    if (rel.find('/') == std::string::npos) rel = "animators/" + rel;
    if (rel.size() < 5 || rel.substr(rel.size() - 5) != ".json") rel += ".json";
    const std::string path = app.contentRoot() + "/" + rel;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("animator controller \"" + name + "\": cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    auto c = FromText(text.str(), "\"" + name + "\" (" + rel + ")");
    // Name it plainly for log lines.
    const_cast<AnimatorController&>(*c).name_ = name;
    cache.byName[name] = c;
    return c;
}

void FieldTraits<AnimatorControllerRef>::load(AnimatorControllerRef& out, const DataValue& v,
                                              RefResolver&) {
    try {
        if (v.isNull())
            out.controller.reset();
        else if (v.isString())
            out.controller = AnimatorController::Load(v.asString());
        else if (v.isObject())
            out.controller = AnimatorController::FromData(v, "(inline)");
        else
            throw FieldError("expected a controller name or an inline controller, got " + v.dump());
    } catch (const FieldError&) {
        throw;
    } catch (const std::exception& e) {
        throw FieldError(e.what());
    }
}

void FieldTraits<AnimParams>::load(AnimParams& out, const DataValue& v, RefResolver&) {
    if (!v.isObject()) throw FieldError("expected an object of numbers, got " + v.dump());
    out.values.clear();
    for (auto& k : v.keys()) {
        DataValue x = v.get(k);
        if (!x.isNumber()) throw FieldError(k + ": expected a number, got " + x.dump());
        out.values[k] = static_cast<float>(x.asNumber());
    }
}

// ---- the component ----

namespace {

struct Key3 {
    float time;
    Vec3 value;
};
struct Track3 {
    bool present = false;
    bool relative = false;
    Ease ease = Ease::Linear;
    std::vector<Key3> keys;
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
    if (setUp_ || awake_) ensureSetUp();
}

void Animator::setParameter(const std::string& name, float value) {
    parameters.values[name] = value;
    if (setUp_) {
        // Re-work the numbers, keeping the state, its time and the rest pose.
        std::string keep = state_;
        float t = time_;
        setUp_ = false;
        ensureSetUp();
        if (auto* c = controller.get()) {
            stateIndex_ = c->impl().find(keep);
            if (stateIndex_ < 0) stateIndex_ = c->impl().defaultIndex;
            state_ = c->impl().states[size_t(stateIndex_)].name;
        }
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
        float f = std::fmod(time_, len) / len;
        return f < 0 ? f + 1 : f;
    }
    return time_ / len;
}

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
        r.exitAt = r.length * s.exitTime.eval(parameters, defaults);
        rest_->states.push_back(std::move(r));
    }
    setUp_ = true;
    if (rebind || stateIndex_ < 0) resetToDefault();
}

void Animator::applyPose() {
    if (!rest_ || stateIndex_ < 0 || size_t(stateIndex_) >= rest_->states.size()) return;
    const StateResolved& s = rest_->states[size_t(stateIndex_)];
    float t = time_;
    if (s.loop && s.length > 0) t = std::fmod(t, s.length);
    Transform& tr = transform();
    if (s.position.present) {
        Vec3 v = s.position.sample(t);
        tr.setLocalPosition(s.position.relative ? rest_->position + v : v);
    }
    if (s.rotation.present) {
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
        bool on = a.keys.front().second;
        for (auto& k : a.keys)
            if (k.first <= t) on = k.second;
        if (ch->activeSelf() != on) ch->SetActive(on);
    }
}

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
    enterCount_ = 0;
}

void Animator::applyTrigger(const std::string& trigger) {
    const AnimatorController* c = controller.get();
    if (!c) return;
    const auto& impl = c->impl();
    auto it = impl.byTrigger.find(trigger);
    if (it == impl.byTrigger.end()) return;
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
        float over = time_ - s.exitAt;
        enter(s.next);
        time_ = over;
    }
    applyPose();
}

ENG_COMPONENT(Animator)

}  // namespace eng
