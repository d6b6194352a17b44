/*
 * Builds a JSON snapshot of the objects a path names at the moment of the call.
 * DescribeWatchedPath resolves the path through WatchedObjects, then passes each object found to
 * DescribeWatched. Nothing is kept between calls, and the objects are read but never changed. A
 * lookup at the root reads the scenes of the current App, so one must exist by then.
 */
#include "app/Watch.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/core/ClassFlags.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"
#include "engine/ui/Text.h"

namespace latchworks {

using nlohmann::json;

namespace {

// Four decimals: enough for a position of a tenth of a millimetre, short enough to read.
double Round(double v) {
    // 1.23456 becomes 12345.6, rounds to 12346 and comes back as 1.2346; halves round away from
    // zero.
    return std::round(v * 1e4) / 1e4;
}

json Triple(eng::Vec3 v) {
    return json::array({Round(v.x), Round(v.y), Round(v.z)});
}

// Euler angles within (-180, 180] so that a turn to the left reads as negative.
json Angles(eng::Vec3 deg) {
    auto wrap = [](float a) {
        // fmod keeps the sign of its input and stays inside (-360, 360), so one correction of a
        // full turn is enough: 270 becomes -90, and -180 becomes 180.
        float w = std::fmod(a, 360.0f);
        if (w > 180.0f) w -= 360.0f;
        if (w <= -180.0f) w += 360.0f;
        // Tiny remainders on either side become a plain 0, so 359.9999 reads as 0 and not as
        // -0.0001.
        return std::fabs(w) < 5e-4f ? 0.0f : w;
    };
    return Triple({wrap(deg.x), wrap(deg.y), wrap(deg.z)});
}

// Appends to `out` in pool order. "Pin" matches "Pin" and "Pin(Clone)", but not "Pin2" or
// "Pin(Clone)(Clone)".
void AddSiblings(const std::vector<eng::Object*>& pool, const std::string& name,
                 std::vector<eng::Object*>& out) {
    const std::string clone = name + "(Clone)";
    for (eng::Object* o : pool)
        if (o->name() == name || o->name() == clone) out.push_back(o);
}

}  // namespace

std::vector<eng::Object*> WatchedObjects(const std::string& path) {
    std::vector<eng::Object*> out;
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path without a slash names roots. Those of the loaded scene go in before the persistent
    // ones, which decides whose values DescribeWatchedPath puts first.
    if (slash == std::string::npos) {
        eng::App& app = eng::App::current();
        AddSiblings(app.scene().roots(), name, out);
        AddSiblings(app.scenes().persistentScene().roots(), name, out);
        return out;
    }
    // Only the last part of the path can name several objects; everything before it resolves to a
    // single parent.
    eng::Object* parent = eng::FindObject(path.substr(0, slash));
    if (!parent) return out;
    std::vector<eng::Object*> children;
    for (eng::Transform* t : parent->transform().children())
        children.push_back(&t->object());
    AddSiblings(children, name, out);
    return out;
}

json DescribeWatched(const eng::Object& obj) {
    const eng::Transform& tf = obj.transform();
    json j = {{"exists", true},
              {"name", obj.name()},
              {"path", obj.path()},
              {"active", obj.activeInHierarchy()},
              {"activeSelf", obj.activeSelf()},
              {"position", Triple(tf.position())},
              {"rotation", Angles(tf.eulerAngles())},
              {"scale", Triple(tf.localScale())}};
    // Body keys appear only when a body exists. A 3D body wins over a 2D one, and only the 3D one
    // reports constraints.
    if (auto* rb = obj.GetComponent<eng::Rigidbody>()) {
        j["velocity"] = Triple(rb->velocity());
        j["kinematic"] = rb->isKinematic();
        j["constraints"] = static_cast<int>(rb->constraints());
    } else if (auto* rb2 = obj.GetComponent<eng::Rigidbody2D>()) {
        eng::Vec2 v = rb2->velocity();
        j["velocity"] = Triple({v.x, v.y, 0});
        j["kinematic"] = rb2->isKinematic();
    }
    if (auto* anim = obj.GetComponent<eng::Animator>()) {
        j["animator"] = {{"state", anim->currentState()},
                         {"enabled", anim->enabled()},
                         {"triggers", anim->recentTriggers()}};
    }
    if (auto* text = obj.GetComponent<eng::Text>()) j["text"] = text->text;
    json flags = json::object();
    // Flags of all components share one object, so when two types use the same flag name the later
    // component's value stays.
    for (auto& c : obj.components())
        if (auto reader = eng::ClassFlags::Find(c->typeName()))
            for (auto& [flag, value] : reader())
                flags[flag] = value;
    if (!flags.empty()) j["flags"] = flags;
    return j;
}

json DescribeWatchedPath(const std::string& path) {
    std::vector<eng::Object*> found = WatchedObjects(path);
    if (found.empty()) return {{"exists", false}};
    json j = DescribeWatched(*found.front());
    if (found.size() > 1) {
        // The count includes the first object: three matches give a count of 3 and two siblings.
        j["count"] = found.size();
        json siblings = json::array();
        for (size_t i = 1; i < found.size(); ++i)
            siblings.push_back(DescribeWatched(*found[i]));
        j["siblings"] = siblings;
    }
    return j;
}

}  // namespace latchworks
