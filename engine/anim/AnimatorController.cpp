// Animator controller files: states, tracks, transitions and the number expressions in them.
#include "engine/anim/Animator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "engine/anim/AnimatorData.h"
#include "engine/core/App.h"
#include "engine/core/ContentData.h"
#include "engine/core/Log.h"

namespace eng {

using Json = nlohmann::json;

// ---- controller data ----

namespace {

// A JSON value for an error line: short, whatever its size.
std::string Short(const nlohmann::json& v) {
    // Dumped with non-ASCII escaped, so the cut below can't split a multi-byte character, and with
    // bad UTF-8 replaced, so building an error message doesn't itself throw.
    std::string s = v.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    // 57 characters plus the three dots make 60, so a shortened value is never longer than one
    // that is left whole.
    return s.size() > 60 ? s.substr(0, 57) + "..." : s;
}

// Turns the JSON pieces of a controller into data. It holds just the source name, which fail()
// puts at the front of each message; callers pass `where` so the message also names the place in
// the file.
class Reader {
public:
    explicit Reader(std::string source) : source_(std::move(source)) {}
    // Never returns, so callers need no code after it and may rely on their check having held. An
    // empty `where` drops its separator: "animator controller X: expected an object".
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw std::runtime_error("animator controller " + source_ + (where.empty() ? "" : ": ") +
                                 where + ": " + what);
    }

    // Reads a number or a product into an Expr: constants are multiplied into k and parameter
    // names are collected. Nothing is evaluated here, because each animator can override the
    // parameters. "-$dirX*2" becomes k = -2 with params {dirX}. Names aren't checked against the
    // controller's "parameters"; Expr::eval takes 0 for a name found in neither set.
    Expr number(const Json& j, const std::string& where) const {
        Expr e;
        if (j.is_number()) {
            if (!ToDataFloat(j.get<double>(), e.k)) fail(where, "number out of range: " + Short(j));
            return e;
        }
        if (!j.is_string()) fail(where, "expected a number or \"$parameter\", got " + Short(j));
        std::string s = j.get<std::string>();
        // Starts at the neutral factor, as Expr's own default of 0 would make each product 0.
        e.k = 1;
        size_t i = 0;
        // A leading minus goes into k, so it negates the whole product, parameters included.
        if (!s.empty() && s[0] == '-') {
            e.k = -1;
            i = 1;
        }
        const std::string body = s.substr(i);
        // Checked before splitting because getline yields no empty last piece: "2*" would
        // otherwise pass as 2.
        if (body.empty() || body.back() == '*' || body.front() == '*' ||
            body.find("**") != std::string::npos)
            fail(where, "cannot read " + Excerpt(s) + " as a number");
        std::stringstream parts(body);
        std::string factor;
        bool any = false;
        while (std::getline(parts, factor, '*')) {
            any = true;
            // Spaces around a factor are dropped, so "$dirX * 2" reads the same as "$dirX*2". A
            // factor of spaces alone becomes empty and is refused by stod below.
            factor.erase(0, factor.find_first_not_of(' '));
            factor.erase(factor.find_last_not_of(' ') + 1);
            if (factor.size() > 1 && factor[0] == '$') {
                e.params.push_back(factor.substr(1));
            } else {
                // Failures of stod itself (no digits, out of double's range) and the throws in
                // this block all end in the one catch, which quotes the whole string and not just
                // the bad factor.
                try {
                    size_t used = 0;
                    // Digits only: "NaN", "Infinity" and hex are not numbers of ours.
                    if (factor.find_first_not_of("0123456789.eE+-") != std::string::npos)
                        throw std::invalid_argument(factor);
                    // `used` shows how far stod got. "1-2" passes the character test, but stod
                    // stops after the 1, so the size comparison below refuses it.
                    double f = std::stod(factor, &used);
                    float k = 0;
                    if (used != factor.size() || !ToDataFloat(f * e.k, k))
                        throw std::invalid_argument(factor);
                    // k takes the running product, range-checked at each step: for "2*3" it goes
                    // 1, 2, 6.
                    e.k = k;
                } catch (const std::exception&) {
                    fail(where, "cannot read " + Excerpt(s) + " as a number");
                }
            }
        }
        if (!any) fail(where, "empty number");
        return e;
    }

    // Accepts just the exact member names of Ease; a value that isn't a string fails the same way
    // as an unknown name.
    Ease ease(const Json& j, const std::string& where) const {
        Ease e = Ease::Linear;
        if (!j.is_string() || !EnumFromName(j.get<std::string>(), e))
            fail(where, "unknown ease " + Short(j));
        return e;
    }

    // Takes either a bare array of keys, which gives an absolute track with linear easing, or an
    // object with "keys" and optional "relative" and "ease". Keys stay in file order.
    VecTrack vecTrack(const Json& j, const std::string& where) const {
        VecTrack t;
        // Tells a track the state really has from the default-made VecTrack that each StateData
        // carries.
        t.present = true;
        // Points at whichever array holds the keys, so both forms share the loop below without
        // copying the JSON.
        const Json* keys = &j;
        if (j.is_object()) {
            if (j.contains("relative")) t.relative = j["relative"].get<bool>();
            if (j.contains("ease")) t.ease = ease(j["ease"], where + ".ease");
            if (!j.contains("keys")) fail(where, "needs \"keys\"");
            keys = &j["keys"];
        }
        // With at least one key guaranteed, a present track has a first and a last key to read.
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

// Defined here, where AnimatorData.h has completed Impl: the unique_ptr member needs the full type
// to create and delete it. Impl is made at once, so impl() has something to refer to from the
// start.
AnimatorController::AnimatorController() : impl_(std::make_unique<Impl>()) {}
AnimatorController::~AnimatorController() = default;

bool AnimatorController::hasState(const std::string& state) const {
    return impl_->find(state) >= 0;
}
// byTrigger is filled from the transitions alone, so a trigger is known when at least one
// transition names it, even if none accepts the current state.
bool AnimatorController::hasTrigger(const std::string& trigger) const {
    return impl_->byTrigger.count(trigger) > 0;
}

namespace {

// Builds the controller's Impl from checked JSON, throwing at the first error. The default state's
// name and the parameters go out through `def` and `params`, because the matching fields are
// private and this free function can't set them; FromText does.
std::shared_ptr<AnimatorController> Parse(const Json& j, const std::string& source,
                                          std::string& def, AnimParams& params) {
    Reader rd(source);
    if (!j.is_object()) rd.fail("", "expected an object");
    auto c = std::make_shared<AnimatorController>();
    // impl() hands out a const reference. Writing through it is allowed here because the
    // controller was just created non-const and nobody else holds it yet.
    auto& impl = const_cast<AnimatorController::Impl&>(c->impl());
    if (j.contains("parameters")) {
        const Json& p = j["parameters"];
        if (!p.is_object()) rd.fail("parameters", "expected an object of numbers");
        for (auto it = p.begin(); it != p.end(); ++it) {
            float value = 0;
            if (!it.value().is_number() || !ToDataFloat(it.value().get<double>(), value))
                rd.fail("parameters." + it.key(),
                        "expected a number within ±1e6, got " + Short(it.value()));
            params.values[it.key()] = value;
        }
    }
    if (!j.contains("states") || !j["states"].is_object() || j["states"].empty())
        rd.fail("states", "expected an object with at least one state");
    const Json& states = j["states"];
    // First pass: gives each state its index before any state is read in full, so "next" can name
    // a state that comes later. nlohmann::json keeps object keys sorted, so indices follow name
    // order, not file order: "Idle", "Happy", "move" get 1, 0, 2.
    for (auto it = states.begin(); it != states.end(); ++it) {
        StateData s;
        s.name = it.key();
        // Taken before the push, so the size is the index the new state is about to get.
        impl.stateIndex[s.name] = static_cast<int>(impl.states.size());
        impl.states.push_back(std::move(s));
    }
    for (auto it = states.begin(); it != states.end(); ++it) {
        // The reference stays valid through the loop because no states are added in this second
        // pass.
        StateData& s = impl.states[size_t(impl.stateIndex[it.key()])];
        const Json& sj = it.value();
        const std::string w = "state \"" + s.name + "\"";
        if (!sj.is_object()) rd.fail(w, "expected an object");
        // Default for a state without "exitTime": the full length. Expr's default of 0 would mean
        // a fraction of 0.
        s.exitTime.k = 1;
        for (auto f = sj.begin(); f != sj.end(); ++f) {
            const std::string& key = f.key();
            if (key == "length") {
                // Kept apart from the value, so that a missing length can be told from one written
                // as 0.
                s.hasLength = true;
                s.length = rd.number(f.value(), w + ".length");
            } else if (key == "loop") {
                if (!f.value().is_boolean()) rd.fail(w + ".loop", "expected true or false");
                s.loop = f.value().get<bool>();
            } else if (key == "next") {
                if (!f.value().is_string() || !impl.stateIndex.count(f.value().get<std::string>()))
                    rd.fail(w + ".next", "no state " + Short(f.value()));
                s.next = f.value().get<std::string>();
            } else if (key == "pose") {
                if (!f.value().is_string()) rd.fail(w + ".pose", "expected a pose name");
                s.pose = f.value().get<std::string>();
            } else if (key == "exitTime") {
                s.exitTime = rd.number(f.value(), w + ".exitTime");
            } else if (key == "clip") {
                const Json& cj = f.value();
                if (!cj.is_object()) rd.fail(w + ".clip", "expected an object");
                for (auto t = cj.begin(); t != cj.end(); ++t) {
                    const std::string tw = w + ".clip." + t.key();
                    if (t.key() == "position") {
                        s.position = rd.vecTrack(t.value(), tw);
                        // Set for the whole controller, not just this state: other states without
                        // the track need it to know that the channel must be put back to rest.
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
                            // Several states may switch the same child; its path is listed once.
                            if (std::find(impl.animatedChildren.begin(),
                                          impl.animatedChildren.end(),
                                          track.path) == impl.animatedChildren.end())
                                impl.animatedChildren.push_back(track.path);
                            s.active.push_back(std::move(track));
                        }
                    } else {
                        // Unknown names are errors and not skipped, so a misspelt track is
                        // reported instead of silently not moving.
                        rd.fail(tw, "unknown track (position, rotation, scale, active)");
                    }
                }
            } else {
                rd.fail(w + "." + key, "unknown field (length, loop, next, pose, exitTime, clip)");
            }
        }
    }
    // Without "defaultState" the first state in sorted name order is the default, which need not
    // be the first one written in the file.
    def = impl.states.front().name;
    if (j.contains("defaultState")) {
        if (!j["defaultState"].is_string() ||
            !impl.stateIndex.count(j["defaultState"].get<std::string>()))
            rd.fail("defaultState", "no state " + Short(j["defaultState"]));
        def = j["defaultState"].get<std::string>();
    }
    // `def` is a known state by now, so operator[] finds it and adds no entry.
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
            if (to < 0) rd.fail(w + ".to", "no state " + Short(t["to"]));
            td.to = to;
            // Reads "from" or "notFrom" into state indices. An absent key leaves the list empty,
            // which TransitionData::accepts takes as any state for "from" and no exclusion for
            // "notFrom".
            auto states = [&](const char* key, std::vector<int>& out) {
                if (!t.contains(key)) return;
                const Json& f = t[key];
                // A single name is put in a list of one, so "Idle" and ["Idle"] go through the
                // same loop.
                std::vector<Json> names;
                if (f.is_array())
                    names.assign(f.begin(), f.end());
                else
                    names.push_back(f);
                for (auto& n : names) {
                    // A value that isn't a string gets -1 too, and so the same error as an unknown
                    // state.
                    int index = n.is_string() ? impl.find(n.get<std::string>()) : -1;
                    if (index < 0) rd.fail(w + "." + key, "no state " + Short(n));
                    out.push_back(index);
                }
            };
            states("from", td.from);
            states("notFrom", td.notFrom);
            // Indices are added in file order, which "the first transition that accepts is taken"
            // depends on. Like the state index, this one is read before its push.
            impl.byTrigger[td.trigger].push_back(static_cast<int>(impl.transitions.size()));
            impl.transitions.push_back(std::move(td));
        }
    }
    return c;
}

}  // namespace

// The other ways of making a controller end here, so files and inline objects pass the same
// checks.
std::shared_ptr<const AnimatorController> AnimatorController::FromText(
    const std::string& json, const std::string& sourceName) {
    Json j;
    try {
        j = ParseContentJson(json);
    } catch (const std::runtime_error& e) {
        // Only the JSON parser's errors are wrapped; those from Parse already carry the source
        // name.
        throw std::runtime_error("animator controller " + sourceName + ": " + e.what());
    }
    std::string def;
    AnimParams params;
    auto c = Parse(j, sourceName, def, params);
    // Filled in before the pointer is returned as const; after that, callers share the controller
    // read-only.
    c->name_ = sourceName;
    c->defaultState_ = def;
    c->params_ = std::move(params);
    return c;
}

namespace {

// Copies a DataValue tree to JSON, recursively. Integers are tested before general numbers so that
// they stay integers, and whatever matches no case, null included, becomes null.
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
    // Goes through text so that inline controllers need no reader of their own. Nothing is cached:
    // each call builds a new controller.
    return FromText(ToJson(value).dump(), sourceName);
}

namespace {

// Controllers read from files, per app (content may differ between apps in tests).
struct ControllerCache {
    explicit ControllerCache(App&) {}
    std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> byName;
};

}  // namespace

// Returns the cached controller or reads the file. A failed read throws before the cache is
// written, so the next call tries again.
std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& name) {
    if (!App::exists()) throw std::runtime_error("animator controller " + name + ": no app");
    App& app = App::current();
    auto& cache = app.Get<ControllerCache>();
    // The key is the name as given, so "Pin" and "animators/Pin.json" are cached separately though
    // they lead to the same file.
    if (auto it = cache.byName.find(name); it != cache.byName.end()) return it->second;
    std::string rel = name;
    // "Pin" becomes "animators/Pin" and then "animators/Pin.json"; a name with a slash is taken
    // relative to the content root.
    if (rel.find('/') == std::string::npos) rel = "animators/" + rel;
    // The size test comes first because size() - 5 would wrap around on a shorter name and make
    // substr throw.
    if (rel.size() < 5 || rel.substr(rel.size() - 5) != ".json") rel += ".json";
    std::string problem, text;
    const std::string path = ContentPath(app.contentRoot(), rel, problem);
    if (path.empty())
        throw std::runtime_error("animator controller " + Excerpt(name) + ": " + problem);
    if (!ReadContentFile(path, text, problem))
        throw std::runtime_error("animator controller " + Excerpt(name) + ": " + rel + ": " +
                                 problem);
    // Errors in the file show both the name asked for and the path read: "Pin"
    // (animators/Pin.json).
    auto c = FromText(text, "\"" + name + "\" (" + rel + ")");
    // Name it plainly for log lines.
    const_cast<AnimatorController&>(*c).name_ = name;
    // Stored only after the rename, so later callers get a controller that no longer changes.
    cache.byName[name] = c;
    return c;
}

// Null clears the reference, a string loads a shared controller by name, and an object builds one
// for this field alone.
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
        // Passed on as it is; the next clause turns other errors, such as a missing file, into
        // field errors with the same text.
        throw;
    } catch (const std::exception& e) {
        throw FieldError(e.what());
    }
}

void FieldTraits<AnimParams>::load(AnimParams& out, const DataValue& v, RefResolver&) {
    if (!v.isObject()) throw FieldError("expected an object of numbers, got " + v.dump());
    // The object replaces the earlier values and isn't merged with them. Names it leaves out fall
    // back to the controller's own parameters when an Expr is evaluated.
    out.values.clear();
    for (auto& k : v.keys()) {
        DataValue x = v.get(k);
        float value = 0;
        // Plain numbers only: "$name" expressions belong to states and tracks, so a parameter
        // can't refer to another one.
        if (!x.isNumber() || !ToDataFloat(x.asNumber(), value))
            throw FieldError(k + ": expected a number within ±1e6, got " + x.dump());
        out.values[k] = value;
    }
}

}  // namespace eng
